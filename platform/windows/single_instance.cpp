// One graphical copy per logon session, and the hand-over from a second copy.

#include <windows.h>

#include <memory>

#include "platform/platform.h"
#include "platform/rules/tray_rules.h"
#include "platform/windows/handles.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

namespace {

Result<SingleInstance> acquireNamedMutex(const wchar_t* name) {
  SetLastError(ERROR_SUCCESS);
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name));
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return SingleInstance{.release = {}, .alreadyRunning = true};
  if (!mutex) return Error{systemErrorText(error)};
  // The mutex is never waited on: while this handle is open, its existence is the signal.
  auto held = std::make_shared<UniqueHandle>(std::move(mutex));
  return SingleInstance{.release = [held] { held->reset(); }, .alreadyRunning = false};
}

}  // namespace

Result<SingleInstance> AcquireSingleInstance() {
  return acquireNamedMutex(L"Local\\Zelvora_Desktop_v1");
}

void AllowForegroundActivation() { AllowSetForegroundWindow(ASFW_ANY); }

bool SignalExistingInstance() {
  AllowForegroundActivation();
  const HWND tray = FindWindowW(L"ZelvoraTrayWndClass", nullptr);
  if (tray == nullptr) return false;
  return PostMessageW(tray, kMsgOpenRequest, 0, 0) != 0;
}

}  // namespace zelvora::platform
