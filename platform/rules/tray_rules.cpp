/*
 * Prepares the tray icon's tip and maps window messages to a TrayAction. Apart from OpenDebounce,
 * which remembers the last accepted time, nothing here keeps state; the caller carries out the
 * returned action.
 */
#include "platform/rules/tray_rules.h"

#include <algorithm>

#include "platform/rules/text.h"

namespace zelvora::platform {

std::string trayTipText(std::string_view tip) {
  const auto trimmed = trimSpace(tip);
  return trimmed.empty() ? std::string(kDefaultTrayTip) : std::string(trimmed);
}

void copyUTF16Fixed(std::span<char16_t> field, std::string_view text) {
  // Without this, size() - 1 below would wrap around to a huge count.
  if (field.empty()) return;
  const auto units = utf8ToUtf16(text);
  const std::size_t count = std::min(units.size(), field.size() - 1);
  std::copy_n(units.begin(), count, field.begin());
  field[count] = u'\0';
}

bool OpenDebounce::Accept(Clock::time_point now) {
  // A dropped request does not move lastAccepted_, so steady clicking still gets through: of 0,
  // 400 and 800 ms, the first and last pass.
  if (lastAccepted_ && now - *lastAccepted_ < kWindow) return false;
  lastAccepted_ = now;
  return true;
}

TrayAction trayMessageAction(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                             unsigned taskbarCreated) {
  // The identifier is known only at run time, so it cannot be a case label. The zero check keeps
  // message 0 from matching a failed registration.
  if (taskbarCreated != 0 && message == taskbarCreated) return TrayAction::AddIcon;
  const auto lowWord = [](auto value) { return static_cast<unsigned>(value) & 0xFFFFu; };
  switch (message) {
    case kMsgDestroy:
      return TrayAction::DeleteIconAndEndLoop;
    case kMsgClose:
      return TrayAction::DeleteIconAndDestroy;
    case kMsgEndSession:
      // A zero wParam means that the session is not ending after all.
      return wParam != 0 ? TrayAction::DeleteIconAndQuit : TrayAction::Ignore;
    case kMsgCommand:
      // The command is in the low word only: 0x000103EA still means 1002.
      if (lowWord(wParam) == kTrayOpenCommand) return TrayAction::Open;
      if (lowWord(wParam) == kTrayExitCommand) return TrayAction::Quit;
      return TrayAction::Ignore;
    case kMsgOpenRequest:
      return TrayAction::Open;
    case kMsgTrayIcon:
      if (lowWord(lParam) == kMsgLeftButtonUp) return TrayAction::Open;
      if (lowWord(lParam) == kMsgRightButtonUp) return TrayAction::ShowMenu;
      return TrayAction::Ignore;
    default:
      return TrayAction::Default;
  }
}

}  // namespace zelvora::platform
