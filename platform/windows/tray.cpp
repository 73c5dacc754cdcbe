// The notification-area icon: a hidden window on a thread of its own, its two-item menu,
// and the open request that a second copy posts.

// windows.h comes first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <thread>

#include "platform/platform.h"
#include "platform/rules/background_tasks.h"
#include "platform/rules/tray_rules.h"
#include "platform/windows/handles.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

namespace {

constexpr wchar_t kTrayWindowClass[] = L"ZelvoraTrayWndClass";
constexpr UINT kTrayIconId = 1;
constexpr std::chrono::milliseconds kCloseWait{3000};

static_assert(kMsgDestroy == WM_DESTROY && kMsgClose == WM_CLOSE &&
              kMsgEndSession == WM_ENDSESSION && kMsgCommand == WM_COMMAND &&
              kMsgLeftButtonUp == WM_LBUTTONUP && kMsgRightButtonUp == WM_RBUTTONUP &&
              kMsgUser == WM_USER);
static_assert(sizeof(NOTIFYICONDATAW) == 976);
static_assert((NIF_MESSAGE | NIF_ICON | NIF_TIP) == 7);
static_assert((TPM_RIGHTBUTTON | TPM_BOTTOMALIGN) == 0x0022);

// One tray per process: the window procedure is a plain function and finds it here.
struct TrayState {
  std::shared_mutex mu;
  std::function<void()> openAction;
  std::function<void()> quitAction;
  std::string tip;
  UINT taskbarCreated = 0;
  HICON icon = nullptr;
  OpenDebounce debounce;
};

TrayState& trayState() {
  static TrayState state;
  return state;
}

// Removal of the icon happens at most once per addition.
std::atomic<bool> iconDeleted{false};

// The open and quit actions run here, never on the tray's thread, so that the message
// loop keeps pumping while the lifecycle waits or the host shuts down.
BackgroundTasks& actionTasks() {
  static BackgroundTasks tasks;
  return tasks;
}

void addTrayIcon(HWND window, HICON icon, const std::string& tip) {
  iconDeleted.store(false);
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = kMsgTrayIcon;
  data.hIcon = icon;
  copyUTF16Fixed(std::span(reinterpret_cast<char16_t*>(data.szTip), std::size(data.szTip)), tip);
  Shell_NotifyIconW(NIM_ADD, &data);
}

void deleteTrayIcon(HWND window) {
  if (window == nullptr || iconDeleted.exchange(true)) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window;
  data.uID = kTrayIconId;
  Shell_NotifyIconW(NIM_DELETE, &data);
}

void startQuitAction() {
  std::function<void()> quit;
  {
    std::shared_lock lock(trayState().mu);
    quit = trayState().quitAction;
  }
  if (quit) actionTasks().Start(std::move(quit));
}

void fireTrayOpenDebounced() {
  auto& state = trayState();
  std::function<void()> open;
  {
    std::unique_lock lock(state.mu);
    if (!state.openAction) return;
    if (!state.debounce.Accept(std::chrono::steady_clock::now())) return;
    open = state.openAction;
  }
  actionTasks().Start(std::move(open));
}

void showTrayMenu(HWND window) {
  const UniqueMenu menu(CreatePopupMenu());
  if (!menu) return;
  AppendMenuW(menu.get(), MF_STRING, kTrayOpenCommand, widen(kTrayOpenText).c_str());
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING, kTrayExitCommand, widen(kTrayExitText).c_str());
  SetMenuDefaultItem(menu.get(), kTrayOpenCommand, FALSE);
  POINT cursor{};
  GetCursorPos(&cursor);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(window);
  TrackPopupMenu(menu.get(), TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0, window,
                 nullptr);
  PostMessageW(window, WM_NULL, 0, 0);
}

LRESULT CALLBACK trayWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  UINT taskbarCreated = 0;
  HICON icon = nullptr;
  std::string tip;
  {
    std::shared_lock lock(trayState().mu);
    taskbarCreated = trayState().taskbarCreated;
    icon = trayState().icon;
    tip = trayState().tip;
  }
  switch (trayMessageAction(message, wParam, lParam, taskbarCreated)) {
    case TrayAction::AddIcon:
      addTrayIcon(window, icon, tip);
      return 0;
    case TrayAction::DeleteIconAndEndLoop:
      deleteTrayIcon(window);
      PostQuitMessage(0);
      return 0;
    case TrayAction::DeleteIconAndDestroy:
      deleteTrayIcon(window);
      DestroyWindow(window);
      return 0;
    case TrayAction::DeleteIconAndQuit:
      deleteTrayIcon(window);
      startQuitAction();
      return 0;
    case TrayAction::Open:
      fireTrayOpenDebounced();
      return 0;
    case TrayAction::Quit:
      startQuitAction();
      return 0;
    case TrayAction::ShowMenu:
      showTrayMenu(window);
      return 0;
    case TrayAction::Ignore:
      return 0;
    case TrayAction::Default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

struct TrayIcon {
  HICON handle = nullptr;
  bool fromExecutable = false;
};

// Icon group 1 of the executable at the small-icon size, else the stock icon.
TrayIcon loadTrayIcon(HINSTANCE instance) {
  int width = GetSystemMetrics(SM_CXSMICON);
  int height = GetSystemMetrics(SM_CYSMICON);
  if (width == 0) width = 16;
  if (height == 0) height = 16;
  auto load = [instance](int w, int h, UINT flags) {
    return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, w, h, flags));
  };
  HICON icon = load(width, height, 0);
  if (icon == nullptr) icon = load(16, 16, LR_DEFAULTSIZE);
  if (icon != nullptr) return {icon, true};
  return {LoadIconW(nullptr, IDI_APPLICATION), false};
}

// What the tray's thread shares with its handle; shared, so that a thread that outlives
// the handle's wait never touches freed memory.
struct TrayThreadState {
  std::mutex mu;  // guards hwnd and closed
  HWND hwnd = nullptr;
  bool closed = false;

  std::mutex doneMu;
  std::condition_variable doneCv;
  bool done = false;

  void MarkDone() {
    {
      std::lock_guard lock(doneMu);
      done = true;
    }
    doneCv.notify_all();
  }

  bool WaitDone(std::chrono::milliseconds timeout) {
    std::unique_lock lock(doneMu);
    return doneCv.wait_for(lock, timeout, [this] { return done; });
  }
};

void runTrayThread(TrayThreadState& shared, std::promise<void>& ready) {
  struct DoneOnExit {
    TrayThreadState& shared;
    ~DoneOnExit() { shared.MarkDone(); }
  } doneOnExit{shared};

  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = trayWndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kTrayWindowClass;
  RegisterClassExW(&windowClass);
  // A top-level window, so that a second copy finds it with FindWindowW; never shown.
  const HWND window = CreateWindowExW(0, kTrayWindowClass, L"Zelvora Tray", 0, 0, 0, 0, 0, nullptr,
                                      nullptr, instance, nullptr);
  if (window == nullptr) {
    ready.set_value();
    return;
  }

  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  const TrayIcon icon = loadTrayIcon(instance);
  std::string tip;
  {
    std::unique_lock lock(trayState().mu);
    trayState().taskbarCreated = taskbarCreated;
    trayState().icon = icon.handle;
    tip = trayState().tip;
  }
  addTrayIcon(window, icon.handle, tip);
  {
    std::lock_guard lock(shared.mu);
    shared.hwnd = window;
  }
  ready.set_value();

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  deleteTrayIcon(window);
  {
    std::unique_lock lock(trayState().mu);
    trayState().icon = nullptr;
  }
  if (icon.fromExecutable) DestroyIcon(icon.handle);
}

class WindowsTray final : public TrayHandle {
 public:
  WindowsTray() = default;
  WindowsTray(const WindowsTray&) = delete;
  WindowsTray& operator=(const WindowsTray&) = delete;

  ~WindowsTray() override {
    Close();
    if (shared_->WaitDone(std::chrono::milliseconds::zero())) {
      thread_.join();
    } else {
      // Still inside the system after the close request and its wait; it ends with the
      // process and holds its own share of the state.
      thread_.detach();
    }
    actionTasks().JoinAll();
  }

  void Start() {
    std::promise<void> ready;
    auto readyFuture = ready.get_future();
    thread_ = std::thread(
        [shared = shared_, ready = std::move(ready)]() mutable { runTrayThread(*shared, ready); });
    readyFuture.wait();
  }

  void Close() override {
    HWND window = nullptr;
    {
      std::lock_guard lock(shared_->mu);
      if (shared_->closed) return;
      shared_->closed = true;
      window = shared_->hwnd;
    }
    if (window == nullptr) return;
    // The window procedure removes the icon and destroys the window, which ends the loop.
    PostMessageW(window, WM_CLOSE, 0, 0);
    shared_->WaitDone(kCloseWait);
  }

 private:
  std::shared_ptr<TrayThreadState> shared_ = std::make_shared<TrayThreadState>();
  std::thread thread_;
};

}  // namespace

std::unique_ptr<TrayHandle> StartTray(const std::string& tip, std::function<void()> openAction,
                                      std::function<void()> quitAction) {
  {
    std::unique_lock lock(trayState().mu);
    trayState().openAction = std::move(openAction);
    trayState().quitAction = std::move(quitAction);
    trayState().tip = trayTipText(tip);
  }
  auto tray = std::make_unique<WindowsTray>();
  tray->Start();
  return tray;
}

}  // namespace zelvora::platform
