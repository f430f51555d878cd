#!/usr/bin/env bash
# Builds the programs and starts Quorvel; `scripts/run.sh dottrin` starts Dottrin instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build build --parallel "$(nproc)" --target Quorvel Dottrin quorvel-cli >build/build.log 2>&1; then
    cat build/build.log
    exit 1
fi
case "${1:-quorvel}" in
    dottrin) exec build/decimal/Dottrin ;;
    cli) shift; exec build/cli/quorvel-cli "$@" ;;
    *) exec build/ui/Quorvel ;;
esac
