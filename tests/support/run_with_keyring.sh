#!/usr/bin/env bash
# Runs a test program beside a real keyring: a session bus of its own (dbus-run-session) with
# gnome-keyring-daemon's Secret Service on it, over an empty keyring folder. The program stays
# headless; the keyring's prompter gets a display of its own (Xvfb), named to the program in
# WIMBLO_TEST_PROMPT_DISPLAY, but only once the program puts it into the bus's activation
# environment: until then a prompt is refused at once. Listing the tests needs none of it.
# Exits 77 (CTest's "skipped") when a tool is missing or the display or the keyring does not start.
# Whatever way it ends (the program's end or crash, INT, TERM, HUP), it ends what it started: the
# keyring daemon even when the program left it stopped, and what the bus started for it.
set -u

for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}
for tool in Xvfb dbus-run-session dbus-send gnome-keyring-daemon; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (scripts/setup installs it)"
done
[ -x /usr/libexec/gcr-prompter ] || skip "gcr-prompter is not installed (scripts/setup installs gcr)"

work=$(mktemp -d)
xvfb=
# Every process of the bus's session carries this in its environment, also once its parent is gone
# (a daemon the bus started, a daemon left stopped by a program that crashed); this shell does not.
marker="WIMBLO_KEYRING_RUN=$work"

marked() {
  grep -lzxF -- "$marker" /proc/[0-9]*/environ 2>/dev/null | sed 's|^/proc/||; s|/environ$||'
}

running() {
  local stat
  read -r stat 2>/dev/null </proc/"$1"/stat || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Resumes and ends each marked process, waiting for it a few seconds before killing it.
end_session() {
  local pids pid left
  pids=$(marked)
  [ -n "$pids" ] || return 0
  for pid in $pids; do kill -CONT "$pid" 2>/dev/null; kill -TERM "$pid" 2>/dev/null; done
  for _ in $(seq 100); do
    left=
    for pid in $pids; do running "$pid" && left="$left $pid"; done
    [ -n "$left" ] || return 0
    sleep 0.05
  done
  for pid in $left; do kill -KILL "$pid" 2>/dev/null; done
}

cleanup() {
  end_session
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# The display number comes from Xvfb itself, so parallel runs never collide.
exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || skip "Xvfb did not start"
  sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb did not start"

mkdir -m 700 "$work/run" "$work/keyrings"
# The keyring daemon and the programs the bus starts take their folders from here; no desktop is
# named, so QtKeychain takes the Secret Service.
unset DISPLAY WAYLAND_DISPLAY XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_SESSION_VERSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export WIMBLO_TEST_PROMPT_DISPLAY=":$(head -n1 "$work/display")"
export XDG_RUNTIME_DIR="$work/run"
export WIMBLO_TEST_KEYRING_DATA="$work/keyrings"

# In the background, so that a signal is taken at once, not once the program ends.
env "$marker" dbus-run-session -- bash -c '
  XDG_DATA_HOME="$WIMBLO_TEST_KEYRING_DATA" gnome-keyring-daemon --foreground --components=secrets >/dev/null 2>&1 &
  for _ in $(seq 600); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.05
  done
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" \
    || { echo "SKIPPED: the keyring daemon did not start" >&2; exit 77; }
  WIMBLO_TEST_KEYRING=1 "$@"
' run_with_keyring "$@" <&0 &
wait $!
exit $?
