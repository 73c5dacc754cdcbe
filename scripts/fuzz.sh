#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for FUZZ_SECONDS each.
set -euo pipefail
build=${1:-build/fuzz}
seconds=${FUZZ_SECONDS:-60}
corpus=$build/corpus
for target in "$build"/server/*_fuzz; do
  name=$(basename "$target")
  mkdir -p "$corpus/$name"
  # Seed inputs that reach the interesting branches quickly.
  printf '/assets/app.js\nbytes=0-3,5-' >"$corpus/$name/seed-range"
  printf '/%%2e%%2e/x' >"$corpus/$name/seed-dotdot"
  printf 'http://h/map/tiles.pmtiles?q\nbytes=-4' >"$corpus/$name/seed-absolute"
  echo "fuzz: $name for ${seconds}s" >&2
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/" "$corpus/$name" 2>"$build/$name.log" || {
    tail -50 "$build/$name.log" >&2
    exit 1
  }
  grep -E 'stat::number_of_executed_units' "$build/$name.log" >&2 || true
done
