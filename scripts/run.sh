#!/usr/bin/env bash
# Starts the whole system on its embedded defaults: the desktop host (headless on this
# system) on 127.0.0.1:47821. Ctrl-C stops it.
set -euo pipefail
cd "$(dirname "$0")/.."

pids=()
stop() {
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  wait
}
trap stop EXIT INT TERM

coproc HOST { exec build/zelvora -headless -port 47821; }
pids+=("$HOST_PID")
read -r ready url <&"${HOST[0]}" || { echo "run: the host did not start" >&2; exit 1; }
[[ $ready == READY ]] || { echo "run: unexpected output from the host: $ready $url" >&2; exit 1; }

echo "Zelvora is running at $url (Ctrl-C to stop)"
wait "$HOST_PID"
