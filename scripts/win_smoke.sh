#!/usr/bin/env bash
# Checks the Windows executable of a cross build: its header and resources, then the
# program itself under wine in a private prefix below the build folder, inside a virtual
# X server. Usage: scripts/win_smoke.sh [BUILD_DIR]   (default build/win)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/win}

for tool in x86_64-w64-mingw32-objdump wine xvfb-run curl python3; do
  command -v "$tool" >/dev/null || { echo "win_smoke: $tool is missing (scripts/setup.sh win)" >&2; exit 1; }
done
for file in Zelvora_v1.0_x64.exe tests/wine/msedge.exe tests/wine/zv_probe.exe; do
  [[ -f $build/$file ]] || { echo "win_smoke: $build/$file is missing (make win)" >&2; exit 1; }
done

python3 tests/wine/check_executable.py "$build/Zelvora_v1.0_x64.exe"
timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" tests/wine/wine_test.sh "$build"
