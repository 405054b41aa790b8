#!/usr/bin/env bash
# run_with_keyring.sh ends what it started however it ends: under it, a program stops the keyring
# daemon (as RealKeyring::holdDaemon does) after the bus brought up the daemon's prompter, then
# aborts, or stays until the script is sent INT, TERM or HUP. Neither the daemon nor the prompter
# may outlive the script. Exits 77 where the script cannot start its keyring.
set -u
here=$(cd "$(dirname "$0")" && pwd)

# The program under the script: writes "daemon prompter" to $2, then ends as $3 says.
if [ "${1:-}" = --inside ]; then
  bus() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "org.freedesktop.DBus.$1" "${@:2}"
  }
  owner() { bus GetConnectionUnixProcessID "string:$1" | awk '/uint32/ {print $2}'; }
  bus UpdateActivationEnvironment "dict:string:string:DISPLAY,$WIMBLO_TEST_PROMPT_DISPLAY" >/dev/null || exit 1
  bus StartServiceByName string:org.gnome.keyring.SystemPrompter uint32:0 >/dev/null || exit 1
  daemon=$(owner org.freedesktop.secrets)
  prompter=$(owner org.gnome.keyring.SystemPrompter)
  [ -n "$daemon" ] && [ -n "$prompter" ] && kill -STOP "$daemon" || exit 1
  echo "$daemon $prompter" >"$2.part" && mv "$2.part" "$2"
  [ "$3" = abort ] && kill -ABRT $$
  exec sleep infinity
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

running() {
  local stat
  read -r stat 2>/dev/null </proc/"$1"/stat || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

for how in abort INT TERM HUP; do
  out="$work/$how"
  if [ "$how" = abort ]; then
    # In this script's process group, which stays: a daemon left stopped stays so to be seen.
    "$here/run_with_keyring.sh" "$0" --inside "$out" "$how" 2>"$work/log"
  else
    # A job of its own, so that INT is not ignored by it as by a plain background command.
    set -m
    "$here/run_with_keyring.sh" "$0" --inside "$out" "$how" 2>"$work/log" &
    script=$!
    set +m
    while [ ! -e "$out" ] && kill -0 "$script" 2>/dev/null; do sleep 0.05; done
    kill -"$how" "$script" 2>/dev/null
    for _ in $(seq 600); do kill -0 "$script" 2>/dev/null || break; sleep 0.05; done
    if kill -0 "$script" 2>/dev/null; then
      echo "FAIL ($how): the script did not end on SIG$how" >&2
      failed=1
      read -r daemon _ 2>/dev/null <"$out" && kill -CONT "$daemon" 2>/dev/null
      kill -KILL -- -"$script" 2>/dev/null
    fi
    wait "$script"
  fi
  status=$?
  [ "$status" -eq 77 ] && { cat "$work/log" >&2; exit 77; }
  if ! read -r daemon prompter 2>/dev/null <"$out"; then
    echo "FAIL ($how): the program did not stop the daemon (script exit $status)" >&2
    cat "$work/log" >&2
    failed=1
    continue
  fi
  if [ "$how" = abort ] && [ "$status" -ne 134 ]; then
    echo "FAIL (abort): the script exited $status, not the program's 134" >&2
    failed=1
  fi
  for pid in $daemon $prompter; do
    if running "$pid"; then
      echo "FAIL ($how): left behind: $(ps -o pid=,stat=,args= -p "$pid")" >&2
      kill -CONT "$pid" 2>/dev/null
      kill -KILL "$pid" 2>/dev/null
      failed=1
    fi
  done
done
exit "$failed"
