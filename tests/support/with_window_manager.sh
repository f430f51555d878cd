#!/usr/bin/env bash
# Runs a command on an X display of its own (Xvfb, 1366x768) under a window manager: the first
# argument names it, openbox or xfwm4; the rest is the command, which finds the name in
# QUORVEL_WM. The server picks a display number that no other holds (-displayfd), so that runs
# in parallel never share one; the window manager and the server end with the command.
set -u
wm=${1:?which window manager}
shift
export QUORVEL_WM=$wm
case $wm in
    openbox | xfwm4) ;;
    *) echo "with_window_manager: no such window manager: $wm" >&2; exit 2 ;;
esac
# xfwm4 reads its settings through xfconfd, which a D-Bus session of its own starts: never the
# desktop's, whose settings it would take.
if [[ $wm == xfwm4 && -z ${QUORVEL_WM_BUS:-} ]]; then
    QUORVEL_WM_BUS=1 exec dbus-run-session -- "$0" "$wm" "$@"
fi

work=$(mktemp -d)
pids=()
stop_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# Waits, a tenth of a second at a time for up to 30 s, until the check holds; fails at once
# when the process it waits for has ended.
wait_for() {
    local pid=$1
    shift
    for _ in $(seq 300); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    "$@"
}
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# A server another program disturbs while it starts gets a second and a third try.
for attempt in 1 2 3; do
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
    server=$!
    pids=("$server")
    if wait_for "$server" test -s "$work/display"; then
        export DISPLAY=:$(head -n1 "$work/display")
        case $wm in
            openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
            xfwm4) xfwm4 --compositor=off >"$work/wm.log" 2>&1 & ;;
        esac
        pids=("$!" "$server")
        wait_for "$!" wm_up && break
    fi
    echo "with_window_manager: $wm on ${DISPLAY:-no display} did not come up (try $attempt):" >&2
    cat "$work/server.log" "$work/wm.log" 2>/dev/null >&2
    stop_all
    [[ $attempt == 3 ]] && exit 2
done
"$@"
