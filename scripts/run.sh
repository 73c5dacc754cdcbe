#!/usr/bin/env bash
# Starts the whole system on its embedded defaults: the backend stand-in on
# 127.0.0.1:54321 (seeding a demo company when its database is new) and the desktop host
# (headless on this system) on 127.0.0.1:47821. Ctrl-C stops both.
set -euo pipefail
cd "$(dirname "$0")/.."

db=build/zelvora-demo.db
accounts=build/zelvora-demo-accounts.txt
pids=()
stop() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait
}
trap stop EXIT INT TERM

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
build/zelvora-backend serve --db "$db" --port 54321 >build/zelvora-backend.out &
pids+=("$!")
backend_url=$(await_ready build/zelvora-backend.out "$!" "backend stand-in")

build/zelvora -headless -port 47821 >build/zelvora-host.out &
pids+=("$!")
host_url=$(await_ready build/zelvora-host.out "$!" host)

echo "Backend stand-in: $backend_url"
echo "Zelvora: open $host_url in Chromium (Ctrl-C stops both)"
echo "Demo sign-ins (role user password):"
cat "$accounts"
wait -n
