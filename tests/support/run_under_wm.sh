#!/usr/bin/env bash
# Runs a test program on an X display of its own under a window manager (openbox) and a desktop
# panel (tint2), as on a parent's desktop: run_under_wm.sh [--two-monitors|--overlapping-monitors]
# PROGRAM [ARGS...]. --two-monitors: two monitors side by side (Xinerama over two dummy cards);
# --overlapping-monitors: two 1280x800 monitors on one 1920x800 output, the second from x=640
# (RandR monitors), as a mirror set up by hand can leave them.
# The display number comes from Xvfb itself (-displayfd), so parallel runs never collide.
# Exits 77 (CTest's "skipped") when a tool is missing or the display or the manager does not
# start; the display and everything started on it go when this script ends, whatever the outcome.
set -u

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

monitors=1
overlapping=0
if [ "${1:-}" = "--two-monitors" ]; then
  monitors=2
  shift
elif [ "${1:-}" = "--overlapping-monitors" ]; then
  monitors=2
  overlapping=1
  shift
fi
server=Xvfb
[ "$monitors" -eq 2 ] && server=Xorg
tools=("$server" openbox tint2 xprop wmctrl xdotool xwininfo xmessage)
[ "$overlapping" -eq 1 ] && tools+=(xrandr)

for tool in "${tools[@]}"; do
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

if [ "$monitors" -eq 2 ]; then
  [ "$(id -u)" -eq 0 ] || skip "Xorg with a configuration of its own needs root"
  # Dummy cards with 1280x800 monitors (one 1920x800 output where they overlap); no input
  # devices of the machine, no switch of its virtual terminal.
  cards=2 mode=1280x800 modeline='83.50 1280 1352 1480 1680 800 803 809 831'
  if [ "$overlapping" -eq 1 ]; then
    cards=1 mode=1920x800 modeline='83.50 1920 1952 2080 2112 800 803 809 831'
  fi
  {
    echo 'Section "ServerFlags"'
    # Xinerama over two cards; RandR's own monitors where they overlap on one.
    [ "$cards" -eq 2 ] && echo '  Option "Xinerama" "on"'
    echo '  Option "AutoAddDevices" "false"'
    echo '  Option "AutoEnableDevices" "false"'
    echo '  Option "DontVTSwitch" "true"'
    echo 'EndSection'
    echo 'Section "Monitor"'
    echo '  Identifier "monitor"'
    echo '  HorizSync 5.0-1000.0'
    echo '  VertRefresh 5.0-200.0'
    echo "  Modeline \"$mode\" $modeline"
    echo 'EndSection'
    for ((i = 0; i < cards; i++)); do
      echo 'Section "Device"'
      echo "  Identifier \"card$i\""
      echo '  Driver "dummy"'
      echo '  VideoRam 32768'
      echo 'EndSection'
      echo 'Section "Screen"'
      echo "  Identifier \"screen$i\""
      echo "  Device \"card$i\""
      echo '  Monitor "monitor"'
      echo '  DefaultDepth 24'
      echo '  SubSection "Display"'
      echo '    Depth 24'
      echo "    Modes \"$mode\""
      echo "    Virtual ${mode/x/ }"
      echo '  EndSubSection'
      echo 'EndSection'
    done
    echo 'Section "ServerLayout"'
    echo '  Identifier "layout"'
    echo '  Screen 0 "screen0"'
    [ "$cards" -eq 2 ] && echo '  Screen 1 "screen1" RightOf "screen0"'
    echo 'EndSection'
  } >"$work/xorg.conf"
  Xorg -config "$work/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts -logfile "$work/xorg.log" \
    -displayfd 3 3>"$work/display" >"$work/server.log" 2>&1 &
else
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
fi
pids+=($!)
server_pid=$!
display_written() { [ -s "$work/display" ] || ! kill -0 "$server_pid" 2>/dev/null; }
until_true 30 display_written || skip "$server gave no display number within 30 s"
number=$(head -n1 "$work/display" | tr -dc 0-9)
[ -n "$number" ] || skip "$server did not start: $(tail -n3 "$work/server.log" | tr '\n' ' ')"
export DISPLAY=":$number"
# For what measures the server's own work (bench/stay_idle_bench.cpp).
export WIMBLO_XSERVER_PID=$server_pid
width=$((1280 * monitors))
if [ "$overlapping" -eq 1 ]; then
  width=1920
  output=$(xrandr | awk '/ connected/ { print $1; exit }')
  { xrandr --setmonitor M0 1280/0x800/0+0+0 "$output" && xrandr --setmonitor M1 1280/0x800/0+640+0 none; } \
    >"$work/xrandr.log" 2>&1 || skip "xrandr could not set the monitors: $(tail -n3 "$work/xrandr.log" | tr '\n' ' ')"
fi

# The manager and the panel read no configuration of the user running the tests.
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }
until_true 30 wm_ready || skip "openbox did not start: $(tail -n3 "$work/openbox.log" | tr '\n' ' ')"

tint2 >"$work/tint2.log" 2>&1 &
pids+=($!)
# The panel is up once the manager has taken its strip out of the work area.
panel_ready() { ! xprop -root _NET_WORKAREA | grep -q " 0, 0, $width, 800"; }
until_true 30 panel_ready || skip "tint2 did not start: $(tail -n3 "$work/tint2.log" | tr '\n' ' ')"

echo "run_under_wm: DISPLAY=$DISPLAY ($monitors monitor(s)), openbox and tint2 running" >&2
QT_QPA_PLATFORM=xcb "$@"
