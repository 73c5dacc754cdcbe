#pragma once

// The notification-area icon's decisions, free of any system header: the tip text, the
// fixed-size tip field, the debounce of open requests and what each window message does.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zelvora::platform {

inline constexpr char kDefaultTrayTip[] = "Zelvora — الإصدار 1.0";
inline constexpr char kTrayOpenText[] = "فتح Zelvora";
inline constexpr char kTrayExitText[] = "خروج";
inline constexpr unsigned kTrayOpenCommand = 1001;
inline constexpr unsigned kTrayExitCommand = 1002;

// Window messages (the values of the system headers).
inline constexpr unsigned kMsgDestroy = 0x0002;
inline constexpr unsigned kMsgClose = 0x0010;
inline constexpr unsigned kMsgEndSession = 0x0016;
inline constexpr unsigned kMsgCommand = 0x0111;
inline constexpr unsigned kMsgLeftButtonUp = 0x0202;
inline constexpr unsigned kMsgRightButtonUp = 0x0205;
inline constexpr unsigned kMsgUser = 0x0400;
// The icon's callback, and the open request that a second copy posts.
inline constexpr unsigned kMsgTrayIcon = kMsgUser + 42;
inline constexpr unsigned kMsgOpenRequest = kMsgUser + 43;

// The tip shown on the icon: the given text trimmed, or the default when that is empty.
std::string trayTipText(std::string_view tip);

// Writes the text as UTF-16 with a terminating 0, cut to the field's size.
void copyUTF16Fixed(std::span<char16_t> field, std::string_view text);

// Open requests closer than 600 ms to the last accepted one are dropped, so that a
// double click opens once.
class OpenDebounce {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kWindow{600};

  bool Accept(Clock::time_point now);

 private:
  std::optional<Clock::time_point> lastAccepted_;
};

enum class TrayAction {
  AddIcon,               // the shell restarted: show the icon again
  DeleteIconAndEndLoop,  // the window is being destroyed
  DeleteIconAndDestroy,  // asked to close
  DeleteIconAndQuit,     // the session ends
  Open,                  // debounced open request
  Quit,                  // the exit item
  ShowMenu,              // right click on the icon
  Ignore,                // handled, nothing to do
  Default,               // left to the system's default handling
};

// What the tray window does with a message; taskbarCreated is the registered message's
// identifier (0 when registering failed).
TrayAction trayMessageAction(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                             unsigned taskbarCreated);

}  // namespace zelvora::platform
