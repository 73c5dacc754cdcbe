#!/usr/bin/env bash
# Starts the whole system on its embedded defaults: the backend stand-in on
# 127.0.0.1:54321 (seeding a demo company when its database is new) and the desktop host
# (headless on this system) on 127.0.0.1:47821. Ctrl-C (or SIGTERM) stops the host, then the
# backend, and ends with status 0; a program that stops by itself ends the run with status 1.
set -euo pipefail
cd "$(dirname "$0")/.."

# Ctrl-C is the normal way out. From a terminal the run goes on as a job of its own that holds
# the terminal, so the interrupt reaches it alone and not make, which started this script and
# would report the interrupted recipe as an error.
if [[ -t 0 && -z ${ZV_RUN_JOB:-} ]]; then
  set -m
  ZV_RUN_JOB=1 "$0" "$@" && exit 0 || exit $?
fi

db=build/zelvora-demo.db
accounts=build/zelvora-demo-accounts.txt
host_pid=''
backend_pid=''

# Stops one program and waits for it: TERM, then KILL after five seconds.
stop_one() {
  local pid=$1
  [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The host first: it serves the page that talks to the backend.
stop_all() {
  trap - INT TERM EXIT
  stop_one "$host_pid"
  stop_one "$backend_pid"
}
trap 'stop_all; echo "Zelvora stopped."; exit 0' INT TERM
trap stop_all EXIT

# Reads "READY <url>" from a started process's output file.
await_ready() {
  local out=$1 pid=$2 what=$3
  for _ in $(seq 100); do
    grep -q '^READY ' "$out" && { sed -n 's/^READY //p' "$out"; return; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "run: the $what did not start" >&2
  exit 1
}

if [[ ! -f $db ]]; then
  (umask 077 && build/zelvora-backend seed-demo --db "$db" >"$accounts")
fi
# Each program in a session of its own: a Ctrl-C reaches this script, which stops them in order.
setsid build/zelvora-backend serve --db "$db" --port 54321 >build/zelvora-backend.out &
backend_pid=$!
backend_url=$(await_ready build/zelvora-backend.out "$backend_pid" "backend stand-in")

setsid build/zelvora -headless -port 47821 >build/zelvora-host.out &
host_pid=$!
host_url=$(await_ready build/zelvora-host.out "$host_pid" host)

echo "Backend stand-in: $backend_url"
echo "Zelvora: open $host_url in Chromium (Ctrl-C stops both)"
echo "Demo sign-ins (role user password — what the account may do):"
rights=$(build/zelvora-backend accounts --db "$db" 2>/dev/null || true)
while read -r role user password; do
  [[ -n $user ]] || continue
  what=$(awk -F '\t' -v name="$user" '$1 == name { print $2 }' <<<"$rights")
  echo "  $role $user $password${what:+ — $what}"
done <"$accounts"

# Runs until Ctrl-C, or until one of the two stops by itself.
wait -n "$backend_pid" "$host_pid" || true
echo "run: a program stopped by itself; see build/zelvora-backend.out and build/zelvora-host.out" >&2
exit 1
