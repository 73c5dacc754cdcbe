// Helper of the wine tests, run inside wine:
//   zv_probe run NAME=VALUE... -- PROGRAM ARGS...   run with that environment (empty VALUE
//                                                 unsets), exit with the program's status
//   zv_probe post CLASS MESSAGE WPARAM LPARAM [N]   post a message N times (default once)
//                                                 to the top-level window of that class
//   zv_probe count CLASS TITLE                      print how many visible top-level windows
//                                                 of that class and title exist
// Wine sets some variables (ProgramFiles(x86), LOCALAPPDATA) itself for programs started
// from Linux, but a program started by a Windows process gets its parent's environment.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring quoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

int run(int argc, wchar_t** argv) {
  int i = 2;
  for (; i < argc && std::wcscmp(argv[i], L"--") != 0; ++i) {
    const std::wstring assignment = argv[i];
    const auto equals = assignment.find(L'=', 1);
    if (equals == std::wstring::npos) return 2;
    const std::wstring name = assignment.substr(0, equals);
    const std::wstring value = assignment.substr(equals + 1);
    SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
  }
  if (++i >= argc) return 2;
  std::wstring commandLine;
  for (int k = i; k < argc; ++k) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += quoteArgument(argv[k]);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fwprintf(stderr, L"zv_probe: cannot start %ls: %lu\n", argv[i], GetLastError());
    return 3;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

int post(int argc, wchar_t** argv) {
  if (argc != 6 && argc != 7) return 2;
  const HWND window = FindWindowW(argv[2], nullptr);
  if (window == nullptr) return 1;
  const auto number = [](const wchar_t* text) { return std::wcstoull(text, nullptr, 0); };
  const auto times = argc == 7 ? number(argv[6]) : 1;
  for (unsigned long long i = 0; i < times; ++i) {
    if (!PostMessageW(window, static_cast<UINT>(number(argv[3])), number(argv[4]),
                      static_cast<LPARAM>(number(argv[5])))) {
      return 1;
    }
  }
  return 0;
}

struct CountQuery {
  const wchar_t* className;
  const wchar_t* title;
  int found = 0;
};

BOOL CALLBACK countWindow(HWND window, LPARAM extra) {
  auto& query = *reinterpret_cast<CountQuery*>(extra);
  wchar_t className[128];
  wchar_t title[256];
  if (IsWindowVisible(window) && GetClassNameW(window, className, 128) > 0 &&
      std::wcscmp(className, query.className) == 0 && GetWindowTextW(window, title, 256) >= 0 &&
      std::wcscmp(title, query.title) == 0) {
    ++query.found;
  }
  return TRUE;
}

int count(int argc, wchar_t** argv) {
  if (argc != 4) return 2;
  CountQuery query{argv[2], argv[3]};
  EnumWindows(countWindow, reinterpret_cast<LPARAM>(&query));
  std::printf("%d\n", query.found);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"run") == 0) return run(argc, argv);
  if (argc >= 2 && std::wcscmp(argv[1], L"post") == 0) return post(argc, argv);
  if (argc >= 2 && std::wcscmp(argv[1], L"count") == 0) return count(argc, argv);
  std::fprintf(stderr, "usage: zv_probe run|post|count ...\n");
  return 2;
}
