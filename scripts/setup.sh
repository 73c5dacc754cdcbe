#!/usr/bin/env bash
# Installs whatever the named groups need and this machine lacks: Debian packages
# through apt-get, the client's npm packages through npm ci.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A groups=(
  [core]="cmake ninja-build g++ make pkg-config libboost-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev libssl-dev libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev curl tilemaker libosmium2-dev libprotozero-dev zlib1g-dev libexpat1-dev"
  [browser]="chromium xvfb"
  [bench]="wrk nginx-light"
  [win]="mingw-w64 wine wine64 xvfb xauth python3"
  [lint]="clang-format clang-tidy"
)

missing=()
for group in "$@"; do
  [[ $group == npm ]] && continue
  for pkg in ${groups[$group]}; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
done
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  echo "setup: installing ${missing[*]}" >&2
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

for group in "$@"; do
  [[ $group == npm ]] || continue
  command -v npm >/dev/null || { echo "setup: Node.js 20 with npm is required" >&2; exit 1; }
  for project in client tests/contract mapdata/js-check; do
    [[ -f $project/package-lock.json ]] || continue
    stamp=$project/node_modules/.package-lock.json
    if [[ ! -f $stamp || $project/package-lock.json -nt $stamp ]]; then
      (cd "$project" && npm ci --no-audit --no-fund >&2)
    fi
  done
done
