// A stand-in for the browser in the wine tests, installed as msedge.exe. It records its
// arguments and what happens to its window in the file named by ZV_STAND_IN_LOG, shows
// one titled window of the browser's main class and ends when that window is closed.

// windows.h comes first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>

namespace {

std::wstring logPath;
bool wasTopmost = false;

void record(const std::wstring& line) {
  if (logPath.empty()) return;
  FILE* file = _wfopen(logPath.c_str(), L"ab");
  if (file == nullptr) return;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(bytes > 0 ? bytes - 1 : 0, '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
  std::fprintf(file, "%lu %s\n", GetCurrentProcessId(), utf8.c_str());
  std::fclose(file);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGED: {
      // The host raises its window by making it topmost for a moment.
      const bool topmost = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      if (topmost && !wasTopmost) record(L"topmost");
      wasTopmost = topmost;
      break;
    }
    case WM_CLOSE:
      record(L"close");
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  wchar_t buffer[1024];
  const DWORD length = GetEnvironmentVariableW(L"ZV_STAND_IN_LOG", buffer, 1024);
  if (length > 0 && length < 1024) logPath.assign(buffer, length);

  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  record(L"start");
  for (int i = 1; argv != nullptr && i < argc; ++i) record(std::wstring(L"arg ") + argv[i]);
  LocalFree(argv);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"Chrome_WidgetWin_1";
  RegisterClassExW(&windowClass);
  const HWND window =
      CreateWindowExW(0, L"Chrome_WidgetWin_1", L"Zelvora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                      40, 480, 320, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    record(L"no-window");
    return 1;
  }
  record(L"window");

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  record(L"exit");
  return 0;
}
