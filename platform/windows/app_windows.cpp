// Finding the owned browser's application window and bringing it to the front.

#include <windows.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "platform/rules/owned_windows.h"
#include "platform/windows/ownership.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

namespace {

// Class names longer than 127 characters are cut to fit the buffer with its terminator; a failed
// call gives an empty string.
std::string getWindowClass(HWND window) {
  wchar_t buffer[128];
  const int length = GetClassNameW(window, buffer, 128);
  return length > 0 ? narrow({buffer, static_cast<std::size_t>(length)}) : "";
}

std::string getWindowTitle(HWND window) {
  wchar_t buffer[256];
  const int length = GetWindowTextW(window, buffer, 256);
  return length > 0 ? narrow({buffer, static_cast<std::size_t>(length)}) : "";
}

std::uint32_t getWindowPID(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Called for every top-level window; the search of this enumeration travels in `extra`,
// so that searches on several threads never share state.
BOOL CALLBACK enumAppWindowProc(HWND window, LPARAM extra) {
  // The reference points to a local of searchOwnedWindows, which stays alive because EnumWindows
  // returns only after the last callback.
  auto& search = *reinterpret_cast<OwnedWindowSearch*>(extra);
  // A hidden window is passed over unless it is minimized. Returning TRUE continues the
  // enumeration; FALSE would end it early.
  if (!IsWindowVisible(window) && !IsIconic(window)) return TRUE;
  const auto className = getWindowClass(window);
  // Testing the class first spares windows of other programs the title and process queries.
  if (!className.starts_with(kBrowserWindowClassPrefix)) return TRUE;
  search.Consider(reinterpret_cast<WindowHandle>(window), className, getWindowTitle(window),
                  getWindowPID(window));
  return TRUE;
}

// Returns nullopt without enumerating when no process is owned, so callers must handle that case
// before reading results.
std::optional<OwnedWindowSearch> searchOwnedWindows() {
  auto owned = getOwnedPIDSet();
  if (owned.empty()) return std::nullopt;
  OwnedWindowSearch search(std::move(owned));
  EnumWindows(enumAppWindowProc, reinterpret_cast<LPARAM>(&search));
  return search;
}

}  // namespace

std::vector<WindowHandle> FindOwnedAppWindows() {
  const auto search = searchOwnedWindows();
  return search ? search->Found() : std::vector<WindowHandle>{};
}

WindowHandle FindExistingAppWindow() {
  const auto search = searchOwnedWindows();
  return search ? search->Best() : 0;
}

// True means the window existed and the requests were made, not that the system granted the
// foreground; a null or stale handle gives false.
bool BringWindowToFront(WindowHandle handle) {
  const auto window = reinterpret_cast<HWND>(handle);
  if (window == nullptr || !IsWindow(window)) return false;

  // SW_RESTORE brings back a minimized window, while SW_SHOW leaves the size of a maximized one
  // alone.
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  const HWND foreground = GetForegroundWindow();
  const DWORD foregroundThread =
      foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD currentThread = GetCurrentThreadId();
  const DWORD targetThread = GetWindowThreadProcessId(window, nullptr);
  AllowSetForegroundWindow(ASFW_ANY);

  // Sharing the input state with the foreground thread lets the system grant the
  // foreground to a window of another process.
  bool attachedForeground = false;
  bool attachedTarget = false;
  if (foregroundThread != 0 && foregroundThread != currentThread) {
    attachedForeground = AttachThreadInput(currentThread, foregroundThread, TRUE) != 0;
  }
  // When the target belongs to the foreground thread, the attachment above already covers it.
  if (targetThread != 0 && targetThread != currentThread && targetThread != foregroundThread) {
    attachedTarget = AttachThreadInput(currentThread, targetThread, TRUE) != 0;
  }

  // Above every other window without staying topmost.
  constexpr UINT kFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
  // 0x2 for NOMOVE, 0x1 for NOSIZE and 0x40 for SHOWWINDOW; the first two make the zero
  // coordinates and sizes below ignored.
  static_assert(kFlags == 0x43);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, kFlags);
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, kFlags);
  BringWindowToTop(window);
  SetForegroundWindow(window);

  // Only attachments that succeeded are undone; left in place, the threads would go on sharing
  // their input state.
  if (attachedTarget) AttachThreadInput(currentThread, targetThread, FALSE);
  if (attachedForeground) AttachThreadInput(currentThread, foregroundThread, FALSE);
  return true;
}

}  // namespace zelvora::platform
