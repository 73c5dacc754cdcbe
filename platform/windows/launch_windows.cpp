// Browser discovery and launch on Windows: the system operations behind LaunchHost.

// windows.h comes first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/rules/browser_launch.h"
#include "platform/windows/handles.h"
#include "platform/windows/ownership.h"
#include "platform/windows/warn.h"
#include "platform/windows/win_text.h"

namespace zelvora::platform {

namespace {

// 65536 bytes; ReadFile returns nullopt for anything larger.
constexpr std::size_t kMaxSmallFileBytes = std::size_t{64} * 1024;

// Owns the process handle, so Wait works even after the process has ended. Destroying this object
// closes the handle but does not end the process.
class WindowsChildProcess final : public ChildProcess {
 public:
  explicit WindowsChildProcess(UniqueHandle process) : process_(std::move(process)) {}
  void Wait() override { WaitForSingleObject(process_.get(), INFINITE); }

 private:
  UniqueHandle process_;
};

// False for a missing path as well as for a plain file.
bool isDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Gives text such as "mkdir C:\a: " followed by the system's message. The caller passes the code
// in, because later system calls may replace the last error.
Error pathError(const char* operation, const std::string& path, DWORD code) {
  return Error{std::string(operation) + " " + path + ": " + systemErrorText(code)};
}

// Creates missing parents by recursion and stops at the first failure. For "C:\a\b" the parent is
// "C:\a", whose own parent "C:" is not created.
Result<Ok> makeDirs(const std::string& path) {
  const auto wide = widen(path);
  if (isDirectory(wide)) return Ok{};
  // Skipping trailing separators keeps "C:\a\" from being taken as its own parent. A path of
  // separators alone has nothing to create.
  auto end = path.find_last_not_of("\\/");
  if (end == std::string::npos) return Ok{};
  const auto cut = path.find_last_of("\\/", end);
  // Parents first, down to a drive ("C:") or the top of a relative path.
  if (cut != std::string::npos && cut > 0) {
    const auto parent = path.substr(0, cut);
    if (!(parent.size() == 2 && parent[1] == ':')) {
      if (auto made = makeDirs(parent); !made) return made;
    }
  }
  if (!CreateDirectoryW(wide.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    // Another process may create the directory after the check above, which counts as success; a
    // plain file of that name is still an error.
    if (error == ERROR_ALREADY_EXISTS && isDirectory(wide)) return Ok{};
    return pathError("mkdir", path, error);
  }
  return Ok{};
}

class WindowsLaunchHost final : public LaunchHost {
 public:
  std::string Getenv(const std::string& name) override {
    const auto wideName = widen(name);
    // Asked without a buffer, the call returns the size with the terminator; the second call
    // returns the length without it. For "abc" that is 4, then 3. A missing variable and an empty
    // one both give "".
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return "";
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    // A length not below size means the value grew between the two calls and was not copied.
    if (length == 0 || length >= size) return "";
    value.resize(length);
    return narrow(value);
  }

  bool Exists(const std::string& path) override {
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  std::optional<std::vector<std::string>> ListDir(const std::string& path) override {
    WIN32_FIND_DATAW entry;
    const UniqueFindHandle find(FindFirstFileW(widen(joinWindowsPath(path, "*")).c_str(), &entry));
    // Nullopt means the listing could not be opened. An empty subdirectory still yields "." and
    // "..", so it gives an empty list instead.
    if (!find) return std::nullopt;
    std::vector<std::string> names;
    do {
      const std::wstring_view name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(find.get(), &entry));
    return names;
  }

  Result<Ok> MakeDirs(const std::string& path) override { return makeDirs(path); }

  std::optional<std::string> ReadFile(const std::string& path) override {
    const UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size;
    // Checking before the allocation bounds the memory used and makes the later cast to DWORD
    // lossless.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > LONGLONG{kMaxSmallFileBytes}) {
      return std::nullopt;
    }
    std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    // The leading :: selects the system call rather than this method. An empty file skips the call
    // and leaves read at 0.
    if (!content.empty() && !::ReadFile(file.get(), content.data(),
                                        static_cast<DWORD>(content.size()), &read, nullptr)) {
      return std::nullopt;
    }
    // Fewer bytes may arrive than the size promised, if the file shrank meanwhile; the unread tail
    // is dropped.
    content.resize(read);
    return content;
  }

  Result<Ok> WriteFile(const std::string& path, const std::string& content) override {
    // CREATE_ALWAYS empties an existing file, and share mode 0 keeps others from opening it until
    // the handle closes.
    const UniqueHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return pathError("open", path, GetLastError());
    DWORD written = 0;
    if (!::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                     nullptr) ||
        written != content.size()) {
      return pathError("write", path, GetLastError());
    }
    return Ok{};
  }

  std::optional<std::string> ExecutablePath() override {
    auto path = platform::ExecutablePath();
    if (path.empty()) return std::nullopt;
    return path;
  }

  std::optional<std::string> ReadRegistryDefault(RegistryHive hive,
                                                 const std::string& key) override {
    HKEY raw = nullptr;
    const HKEY root = hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    if (RegOpenKeyExW(root, widen(key).c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // Owned from here on, so each return below closes the key.
    const UniqueRegKey opened(raw);
    DWORD type = 0;
    DWORD bytes = 0;
    // The null value name selects the key's default value. This first call fetches only its type
    // and size; types other than the two text ones are refused.
    if (RegQueryValueExW(opened.get(), nullptr, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ)) {
      return std::nullopt;
    }
    // Expandable text is taken as it is written.
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    // The buffer has one character to spare: 10 stored bytes give 6 characters, so 12 bytes are
    // offered. A value that has outgrown this makes the next call fail.
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(opened.get(), nullptr, nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    // bytes now holds what was read. Registry text may be stored with or without terminators, so
    // any at the end are stripped next.
    value.resize(bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return narrow(value);
  }

  Result<LaunchResult> StartProcess(const std::string& exe,
                                    const std::vector<std::string>& args) override {
    // The handles must be inheritable themselves; naming them in the attribute list below is not
    // enough.
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const UniqueHandle nullIn(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          &inheritable, OPEN_EXISTING, 0, nullptr));
    const UniqueHandle nullOut(CreateFileW(L"NUL", GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                           OPEN_EXISTING, 0, nullptr));
    if (!nullIn || !nullOut) return Error{systemErrorText(GetLastError())};

    // Only the null device is inherited: the host's listening socket must not stay open
    // in the browser after the host ends.
    SIZE_T attributeBytes = 0;
    // This call is expected to fail: with no buffer it only reports the size needed for one
    // attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &attributeBytes);
    std::vector<std::byte> attributeBuffer(attributeBytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributeBuffer.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &attributeBytes)) {
      return Error{systemErrorText(GetLastError())};
    }
    // Declared after attributeBuffer, so the list is deleted before its memory is freed.
    const std::unique_ptr<_PROC_THREAD_ATTRIBUTE_LIST, decltype(&DeleteProcThreadAttributeList)>
        attributeList(attributes, &DeleteProcThreadAttributeList);
    // The attribute list refers to this array rather than copying it, so the array must still
    // exist when CreateProcessW runs.
    HANDLE inherited[] = {nullIn.get(), nullOut.get()};
    if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                   sizeof(inherited), nullptr, nullptr)) {
      return Error{systemErrorText(GetLastError())};
    }

    STARTUPINFOEXW startup{};
    // The size is that of the extended structure; together with EXTENDED_STARTUPINFO_PRESENT it
    // makes CreateProcessW read the attribute list.
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = nullIn.get();
    startup.StartupInfo.hStdOutput = nullOut.get();
    startup.StartupInfo.hStdError = nullOut.get();
    startup.lpAttributeList = attributes;

    // CreateProcessW may write into the command line, so it needs a mutable buffer of its own.
    auto commandLine = widen(windowsCommandLine(exe, args));
    PROCESS_INFORMATION started{};
    // Inheritance must be TRUE for the handle list to work; the list then narrows it to the two
    // null-device handles.
    if (!CreateProcessW(widen(exe).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                        &started)) {
      return Error{systemErrorText(GetLastError())};
    }
    // The thread handle is not needed and closes on return, while the process handle passes to the
    // result.
    const UniqueHandle thread(started.hThread);
    LaunchResult launched;
    launched.process = std::make_unique<WindowsChildProcess>(UniqueHandle(started.hProcess));
    launched.pid = started.dwProcessId;
    return launched;
  }

  Result<Ok> AssignToAppJob(std::uint32_t pid) override { return assignPIDToAppJob(pid); }
  void SetAppWindowPID(std::uint32_t pid) override { platform::SetAppWindowPID(pid); }
  void ShowInfo(const std::string& title, const std::string& text) override {
    ShowInfoMessageBox(title, text);
  }

  ShellResult OpenWithDefaultHandler(const std::string& url) override {
    // Shell handlers may be COM objects; the thread needs COM while the call runs.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOW);
    // Read before CoUninitialize, which could replace it. The text is filled in even on success,
    // so the outcome must be judged by the first field: ShellExecuteW returns more than 32 when it
    // succeeds.
    const DWORD error = GetLastError();
    // S_FALSE, for COM already initialized on this thread, also counts as success and needs its
    // matching call; a failed initialization must not be undone.
    if (SUCCEEDED(com)) CoUninitialize();
    return {reinterpret_cast<std::intptr_t>(result), systemErrorText(error)};
  }

  void Warn(const std::string& text) override { warn(text); }
};

}  // namespace

// The host lives only for this call; the process handle in the result does not depend on it.
LaunchResult LaunchDesktopWindow(const std::string& url) {
  WindowsLaunchHost host;
  return launchDesktopWindowWith(host, url);
}

}  // namespace zelvora::platform
