#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for FUZZ_SECONDS each.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
corpus=$build/corpus

# Seed inputs that reach the interesting branches quickly.
seed() {
  local name=$1 dir=$2
  case $name in
    request_target_fuzz)
      printf '/assets/app.js\nbytes=0-3,5-' >"$dir/seed-range"
      printf '/%%2e%%2e/x' >"$dir/seed-dotdot"
      printf 'http://127.0.0.1:47821/map/tiles.pmtiles?q\nbytes=-4' >"$dir/seed-absolute"
      ;;
    realtime_frames_fuzz)
      printf '%s\n' \
        '1["1","1","realtime:company_control:co-a","phx_join",{"access_token":"token-a","config":{"broadcast":{"self":true,"ack":true}}}]' \
        '0["1","1","realtime:company_control:co-a","phx_join",{"access_token":"token-m"}]' \
        '1["1","2","realtime:company_control:co-a","broadcast",{"type":"broadcast","event":"E","payload":{"ts":1}}]' \
        >"$dir/seed-broadcast"
      printf '%s\n' \
        '0["1","1","realtime:zv_db_co-a","phx_join",{"access_token":"token-a","config":{"postgres_changes":[{"event":"*","schema":"public","table":"invoices","filter":"company_id=eq.co-a"}]}}]' \
        '1["1","1","realtime:zv_db_co-a","phx_join",{"access_token":"token-m","config":{"postgres_changes":[{"event":"INSERT","schema":"public","table":"invoices","filter":"company_id=eq.co-a"}]}}]' \
        'nco-a|invoices|u-a-1' 'nco-a|invoices|u-m-2' >"$dir/seed-notices"
      {
        printf '%s\n' '0["1","1","realtime:company_gps:co-a","phx_join",{"access_token":"token-a"}]'
        printf '1["1","1","realtime:company_gps:co-a","phx_join",{"access_token":"token-m"}]\n'
        printf 'a\x03\x01\x01\x19\x01\x00\x0113realtime:company_gps:co-aE{"lat":1}\n'
      } >"$dir/seed-binary"
      printf '%s\n' \
        '2[null,"5","phoenix","heartbeat",{}]' \
        '2["1","1","realtime:company_gps:co-c","phx_join",{"access_token":"token-c"}]' \
        '2["1","2","realtime:company_gps:co-c","access_token",{"access_token":"token-a"}]' \
        '0["1","1","realtime:company_gps:co-a","phx_join",{"access_token":"token-a","config":{"broadcast":1}}]' \
        '0["1","3","realtime:company_gps:co-a","phx_leave",{}]' 'x' >"$dir/seed-lifecycle"
      ;;
  esac
}

for target in "$build"/server/*_fuzz "$build"/backend/*_fuzz; do
  [[ -x $target ]] || continue
  name=$(basename "$target")
  mkdir -p "$corpus/$name"
  seed "$name" "$corpus/$name"
  echo "fuzz: $name for ${seconds}s" >&2
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/" "$corpus/$name" 2>"$build/$name.log" || {
    tail -50 "$build/$name.log" >&2
    exit 1
  }
  grep -E 'stat::number_of_executed_units' "$build/$name.log" >&2 || true
done
