#!/usr/bin/env bash
# Runs a test program on an X display of its own under a window manager (openbox) and a desktop
# panel (tint2), as on a parent's desktop: run_under_wm.sh PROGRAM [ARGS...]
# The display number comes from Xvfb itself (-displayfd), so parallel runs never collide.
# Exits 77 (CTest's "skipped") when a tool is missing or the display or the manager does not
# start; the display and everything started on it go when this script ends, whatever the outcome.
set -u

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

for tool in Xvfb openbox tint2 xprop wmctrl xdotool xwininfo xmessage; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs it)"
done
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  local p
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null
  done
  for p in "${pids[@]}"; do
    wait "$p" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Polls "$@" every 0.1 s until it succeeds, for at most $1 seconds.
until_true() {
  local tries=$(($1 * 10))
  shift
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
xvfb_pid=$!
display_written() { [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; }
until_true 30 display_written || skip "Xvfb gave no display number within 30 s"
number=$(head -n1 "$work/display" | tr -dc 0-9)
[ -n "$number" ] || skip "Xvfb did not start: $(tail -n3 "$work/xvfb.log" | tr '\n' ' ')"
export DISPLAY=":$number"

# The manager and the panel read no configuration of the user running the tests.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
until_true 30 wm_ready || skip "openbox did not start: $(tail -n3 "$work/openbox.log" | tr '\n' ' ')"

tint2 >"$work/tint2.log" 2>&1 &
pids+=($!)
# The panel is up once the manager has taken its strip out of the work area.
panel_ready() { ! xprop -root _NET_WORKAREA | grep -q ' 0, 0, 1280, 800'; }
until_true 30 panel_ready || skip "tint2 did not start: $(tail -n3 "$work/tint2.log" | tr '\n' ' ')"

echo "run_under_wm: DISPLAY=$DISPLAY, openbox and tint2 running" >&2
QT_QPA_PLATFORM=xcb "$@"
