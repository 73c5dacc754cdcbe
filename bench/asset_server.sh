#!/usr/bin/env bash
# The asset server against nginx (one worker, sendfile on) serving the same fixture tree
# on loopback, in one run: requests per second and p99 latency per scenario as ratios
# host / nginx, plus the host's resident memory when idle and after the load.
set -euo pipefail
build=${1:-build}
duration=${BENCH_SECONDS:-5}
connections=${BENCH_CONNECTIONS:-32}
root=$(realpath "$build/fixture-web")
work=$(mktemp -d)
host_pid=""
nginx_pid=""
cleanup() {
  [[ -n $host_pid ]] && kill -TERM "$host_pid" 2>/dev/null || true
  [[ -n $nginx_pid ]] && kill -QUIT "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
rss_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

"$build/zelvora-fixture" -headless -port 0 >"$work/host.out" &
host_pid=$!
for _ in $(seq 50); do [[ -s $work/host.out ]] && break; sleep 0.1; done
host_url=$(awk '{print $2}' "$work/host.out")
sleep 0.5
idle_rss=$(rss_kib "$host_pid")

nginx_port=$(free_port)
user_line=""
[[ $(id -u) -eq 0 ]] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes 1;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  types { application/javascript js; text/html html; application/vnd.pmtiles pmtiles; }
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $root;
    location / { try_files \$uri /index.html; }
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 50); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/" && break; sleep 0.1; done
nginx_url="http://127.0.0.1:$nginx_port"

# Prints "<requests per second> <p99 in ms>" for one wrk run.
measure() {
  local url=$1 script=${2:-}
  local args=(-t2 -c"$connections" -d"${duration}s" --latency)
  [[ -n $script ]] && args+=(-s "$script")
  wrk "${args[@]}" "$url" | awk '
    /Requests\/sec:/ { rps = $2 }
    /^ +99%/ {
      v = $2; unit = v; gsub(/[0-9.]/, "", unit); gsub(/[a-z]/, "", v)
      p99 = (unit == "us") ? v / 1000 : (unit == "s") ? v * 1000 : v
    }
    END { printf "%.0f %.3f\n", rps, p99 }'
}

printf '%-26s %12s %12s %8s %12s %12s %8s\n' scenario "host req/s" "nginx req/s" ratio \
  "host p99 ms" "nginx p99" ratio
run() {
  local name=$1 path=$2 script=${3:-}
  read -r host_rps host_p99 < <(measure "$host_url$path" "$script")
  read -r nginx_rps nginx_p99 < <(measure "$nginx_url$path" "$script")
  awk -v n="$name" -v hr="$host_rps" -v nr="$nginx_rps" -v hp="$host_p99" -v np="$nginx_p99" \
    'BEGIN { printf "%-26s %12d %12d %8.2f %12.3f %12.3f %8.2f\n", n, hr, nr, hr / nr, hp, np, (np > 0 ? hp / np : 0) }'
}
run "small asset" "/assets/app-3f9a1c.js"
run "client page" "/index.html"
run "16 KiB range of 2.7 MB" "/map/region.pmtiles" "bench/range16k.lua"

after_rss=$(rss_kib "$host_pid")
echo "host resident memory: idle ${idle_rss} KiB, after the run ${after_rss} KiB"
