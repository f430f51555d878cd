#!/usr/bin/env bash
# Builds the programs and starts Quorvel; `scripts/run.sh dottrin` starts Dottrin instead and
# `scripts/run.sh cli ARGS…` runs quorvel-cli in the caller's folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/as_owner.sh" build
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$root/build" --parallel "${QUORVEL_JOBS:-$(nproc)}" --target Quorvel Dottrin quorvel-cli >"$root/build/build.log" 2>&1; then
    cat "$root/build/build.log"
    exit 1
fi

case "${1:-quorvel}" in
    cli) shift; exec "$root/build/cli/quorvel-cli" "$@" ;;
    dottrin) name=Dottrin program=$root/build/decimal/Dottrin ;;
    *) name=Quorvel program=$root/build/ui/Quorvel ;;
esac
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "$name: neither DISPLAY nor WAYLAND_DISPLAY is set, so it runs unseen on a virtual X display (Xvfb); press Ctrl+C to stop it, or start it from a desktop session to see it" >&2
    exec xvfb-run --auto-servernum --server-args="-screen 0 1600x1200x24" "$program"
fi
exec "$program"
