#!/usr/bin/env bash
# Runs the Windows executable under wine: headless mode over loopback, then graphical
# mode against a stand-in browser (msedge.exe below a fake ProgramFiles(x86) folder).
# Needs an X server (scripts/win_smoke.sh runs it inside xvfb-run).
# Usage: tests/wine/wine_test.sh BUILD_DIR
set -uo pipefail

build=$(cd "${1:?usage: wine_test.sh BUILD_DIR}" && pwd)
export WINEPREFIX=$build/wineprefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko downloads when the prefix is created.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "wine: creating the prefix $WINEPREFIX"
  wineboot --init >/dev/null 2>&1
  # Without a window manager wine waits 2 s for every managed window to be unmapped.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
  wineserver --wait
fi
trap 'wineserver --kill 2>/dev/null' EXIT

drive=$WINEPREFIX/drive_c/zvtest
rm -rf "$drive"
mkdir -p "$drive/pf86/Microsoft/Edge/Application" "$drive/pf" "$drive/local"
cp "$build/Zelvora_v1.0_x64.exe" "$build/tests/wine/zv_probe.exe" "$drive/"
cp "$build/tests/wine/msedge.exe" "$drive/pf86/Microsoft/Edge/Application/"
browser_log=$drive/browser.log
host='C:\zvtest\Zelvora_v1.0_x64.exe'

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}

# wait_until SECONDS COMMAND...: polls every 0.1 s.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# await_exit PID SECONDS: sets `status` to the exit status of the background job, or to
# 124 when it is still running after that many seconds.
await_exit() {
  status=124
  wait_until "$2" bash -c "! kill -0 $1 2>/dev/null" || return 0
  wait "$1"
  status=$?
}

probe() { wine "$drive/zv_probe.exe" "$@"; }

# The host in graphical mode with the fake folders; output in NAME.out and NAME.err.
start_graphical() {
  probe run 'ProgramFiles(x86)=C:\zvtest\pf86' 'ProgramFiles=C:\zvtest\pf' \
    'LOCALAPPDATA=C:\zvtest\local' 'ZV_STAND_IN_LOG=C:\zvtest\browser.log' -- "$host" \
    >"$drive/$1.out" 2>"$drive/$1.err" &
  host_pid=$!
}

logged() { grep -q " $1\$" "$browser_log" 2>/dev/null; }
count_logged() { grep -c " $1\$" "$browser_log" 2>/dev/null; }
equals() { [[ $1 == "$2" ]]; }
equals_count() { [[ $(count_logged "$1") == "$2" ]]; }

echo "== version"
version=$(wine "$drive/Zelvora_v1.0_x64.exe" -version 2>/dev/null)
check "-version prints 'Zelvora v1.0'" equals "$version" "Zelvora v1.0"

echo "== headless"
wine "$drive/Zelvora_v1.0_x64.exe" -headless -port 0 >"$drive/headless.out" 2>"$drive/headless.err" &
headless_pid=$!
wait_until 30 grep -q '^READY ' "$drive/headless.out"
ready=$(<"$drive/headless.out")
check "-headless -port 0 prints only its ready line" \
  bash -c "[[ '$ready' =~ ^READY\ http://127\.0\.0\.1:[0-9]+$ ]]"
check "the ready line ends in a bare line feed" cmp -s "$drive/headless.out" <(printf '%s\n' "$ready")
url=${ready#READY }
port=${url##*:}
info=$(curl -s --max-time 5 "$url/__zv_desktop.json")
check "headless copy serves /__zv_desktop.json over loopback" \
  equals "$info" "{\"desktop\":true,\"version\":\"1.0\",\"port\":$port}"
# A windowed program has no console, so wine cannot turn a signal into Ctrl+C for it.
kill "$headless_pid" 2>/dev/null
await_exit "$headless_pid" 10

# Graphical mode insists on its fixed port; a program holding it would leave the host
# showing its port-in-use box until the time limit.
port_free() { ! (exec 3<>/dev/tcp/127.0.0.1/47821) 2>/dev/null; }
if ! port_free; then
  echo "FAIL port 47821 is free for the graphical tests"
  exit 1
fi

echo "== graphical: launch, second copy, tray exit"
rm -f "$browser_log"
start_graphical first
check "the stand-in browser shows its window" wait_until 30 logged window
expected="--app=http://127.0.0.1:47821
--user-data-dir=C:\\zvtest\\local\\Zelvora\\profile-edge
--window-size=1280,820
--no-first-run
--no-default-browser-check
--disable-background-mode
--no-service-autorun"
args=$(sed -n 's/^[0-9]* arg //p' "$browser_log" | tr -d '\r')
check "the browser gets the seven switches in order" equals "$args" "$expected"
check "the profile folder is created below LOCALAPPDATA" \
  test -d "$drive/local/Zelvora/profile-edge"
check "engine.txt holds 'edge' and a line feed" \
  equals "$(od -An -c "$drive/local/Zelvora/engine.txt" | tr -s ' ')" " e d g e \n"
check "no platform warnings (the job object took the browser)" \
  bash -c "! grep -q '\[platform\]' '$drive/first.err'"

check "nothing raised the window before the second copy" bash -c "! grep -q ' topmost\$' '$browser_log'"
first_pid=$host_pid
start_graphical second
second_pid=$host_pid
host_pid=$first_pid
await_exit "$second_pid" 15
check "a second copy exits 0 at once" equals "$status" 0
check "the first copy brings its window to the front" wait_until 10 logged topmost
check "the first copy does not launch again" equals "$(count_logged start)" 1

# Each focus raises the window once. Open requests closer than 600 ms to the last one
# are dropped: two clicks on the icon in a row open once (well after the second copy's
# request); the menu's open item, well after them, once more.
sleep 1
check "two clicks on the tray icon can be posted" probe post ZelvoraTrayWndClass 0x042A 0 0x0202 2
wait_until 10 equals_count topmost 2
sleep 1.5
check "two clicks in a row focus the window once" equals_count topmost 2
check "the tray menu's open item can be chosen" probe post ZelvoraTrayWndClass 0x0111 1001 0
wait_until 10 equals_count topmost 3
sleep 1
check "the open item focuses the window once more" equals_count topmost 3
check "still no second launch" equals "$(count_logged start)" 1

check "the tray's exit item can be chosen" probe post ZelvoraTrayWndClass 0x0111 1002 0
await_exit "$host_pid" 15
check "the host quits with status 0 after the tray's exit item" equals "$status" 0
check "shutdown asked the browser window to close" logged close

echo "== graphical: the user closes the application window"
rm -f "$browser_log"
start_graphical closed
check "the browser is started again" wait_until 30 logged window
check "the browser starts with the same profile" \
  grep -q 'arg --user-data-dir=C:\\zvtest\\local\\Zelvora\\profile-edge' "$browser_log"
check "the window can be closed" probe post Chrome_WidgetWin_1 0x0010 0 0
await_exit "$host_pid" 15
check "the host quits with status 0 once the window is gone" equals "$status" 0

echo "== graphical: the Windows session ends"
rm -f "$browser_log"
start_graphical session
check "the browser is started again" wait_until 30 logged window
check "the end of the session can be announced" probe post ZelvoraTrayWndClass 0x0016 1 0
await_exit "$host_pid" 15
check "the host quits with status 0 at the end of the session" equals "$status" 0

echo "== graphical: the host is ended by force"
rm -f "$browser_log"
start_graphical killed
check "the browser is started again" wait_until 30 logged window
wine taskkill /f /im Zelvora_v1.0_x64.exe >/dev/null 2>&1
await_exit "$host_pid" 15
check "the job object ends the browser with the host" \
  wait_until 10 bash -c "[[ \$(wine '$drive/zv_probe.exe' count Chrome_WidgetWin_1 Zelvora | tr -d '\r') == 0 ]]"

if ((failures > 0)); then
  echo "wine tests: $failures failed"
  exit 1
fi
echo "wine tests: all passed"
