/*
 * Answers launch questions from in-memory maps and turns side effects into text lines in one
 * shared list, so a test can compare the order of steps as plain strings. A test fills the public
 * fields, passes the object as a LaunchHost, then reads events and infoText. Lookups leave no line
 * in events. MakeDirs and WriteFile also change the maps, so later lookups in the same test see
 * their result.
 */
#pragma once

// A scripted system for the browser discovery and launch tests: environment, files,
// folders and registry values as the test sets them; effects recorded in order.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/rules/browser_launch.h"

namespace zelvora::platform::testing {

inline constexpr char kProgramFiles[] = "C:\\Program Files";
inline constexpr char kProgramFilesX86[] = "C:\\Program Files (x86)";
inline constexpr char kLocalAppData[] = "C:\\Users\\Amal\\AppData\\Local";
inline constexpr char kEdgeX86[] =
    "C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
inline constexpr char kChrome[] = "C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
inline constexpr char kBrave[] =
    "C:\\Program Files\\BraveSoftware\\Brave-Browser\\Application\\brave.exe";
inline constexpr char kProfileRoot[] = "C:\\Users\\Amal\\AppData\\Local\\Zelvora";
inline constexpr char kEngineFile[] = "C:\\Users\\Amal\\AppData\\Local\\Zelvora\\engine.txt";

class FakeLaunchHost final : public LaunchHost {
 public:
  FakeLaunchHost() {
    env = {{"ProgramFiles", kProgramFiles},
           {"ProgramFiles(x86)", kProgramFilesX86},
           {"LOCALAPPDATA", kLocalAppData}};
  }

  void RegisterAppPath(RegistryHive hive, const std::string& exe, const std::string& value) {
    // The map compares keys with case, unlike the real registry, so exe must be spelled just as in
    // the key that ReadRegistryDefault will be given.
    registry[{hive, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exe}] = value;
  }

  std::string Getenv(const std::string& name) override {
    const auto it = env.find(name);
    // An unset variable and one set to an empty value look the same to the caller.
    return it == env.end() ? "" : it->second;
  }
  bool Exists(const std::string& path) override {
    // Parents are not implied: a file in files does not make its folder exist. Use existing for
    // paths whose content does not matter, such as an executable.
    return existing.contains(path) || files.contains(path) || dirs.contains(path);
  }
  std::optional<std::vector<std::string>> ListDir(const std::string& path) override {
    const auto it = dirs.find(path);
    // A folder not in dirs gives nothing, which differs from the empty list of a known folder
    // without entries.
    if (it == dirs.end()) return std::nullopt;
    return it->second;
  }
  Result<Ok> MakeDirs(const std::string& path) override {
    // Checked before recording, so a refused folder leaves no event.
    if (unmakeableDirs.contains(path)) return Error{"Access is denied."};
    events.push_back("mkdir " + path);
    // emplace keeps an entry that is already there, so making a folder twice does not wipe the
    // listing a test has set.
    dirs.emplace(path, std::vector<std::string>{});
    return Ok{};
  }
  std::optional<std::string> ReadFile(const std::string& path) override {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  }
  Result<Ok> WriteFile(const std::string& path, const std::string& content) override {
    events.push_back("write " + path + " = " + content);
    // Replaces earlier content. The parent's listing in dirs is not updated, so ListDir will not
    // show the new file.
    files[path] = content;
    return Ok{};
  }
  std::optional<std::string> ExecutablePath() override { return exePath; }
  std::optional<std::string> ReadRegistryDefault(RegistryHive hive,
                                                 const std::string& key) override {
    const auto it = registry.find({hive, key});
    if (it == registry.end()) return std::nullopt;
    return it->second;
  }

  Result<LaunchResult> StartProcess(const std::string& exe,
                                    const std::vector<std::string>& args) override {
    // Recorded before the error check, so a failed start also appears in events.
    events.push_back("start " + windowsCommandLine(exe, args));
    if (startError) return Error{*startError};
    LaunchResult launched;
    // The process counts as ended from the start: its Wait returns at once and a test never
    // blocks.
    launched.process = std::make_unique<EndedProcess>();
    launched.pid = startedPid;
    return launched;
  }
  Result<Ok> AssignToAppJob(std::uint32_t pid) override {
    events.push_back("job " + std::to_string(pid));
    if (assignError) return Error{*assignError};
    return Ok{};
  }
  void SetAppWindowPID(std::uint32_t pid) override {
    events.push_back("app-pid " + std::to_string(pid));
  }
  void ShowInfo(const std::string& title, const std::string& text) override {
    // Only the title goes into events; the text is kept in infoText, where a later call overwrites
    // it.
    events.push_back("info " + title);
    infoText = text;
  }
  ShellResult OpenWithDefaultHandler(const std::string& url) override {
    events.push_back("open " + url);
    // The message is the same whatever shellCode holds, so only the code varies between tests.
    return {shellCode, "The system cannot find the file specified."};
  }
  void Warn(const std::string& text) override { events.push_back("warn " + text); }

  std::map<std::string, std::string> env;
  std::set<std::string> existing;
  std::map<std::string, std::vector<std::string>> dirs;
  std::map<std::string, std::string> files;
  std::map<std::pair<RegistryHive, std::string>, std::string> registry;
  std::optional<std::string> exePath = "D:\\Apps\\Zelvora\\Zelvora_v1.0_x64.exe";
  std::set<std::string> unmakeableDirs;
  // While set, each StartProcess call fails with this text; it is not cleared after use.
  std::optional<std::string> startError;
  std::optional<std::string> assignError;
  std::intptr_t shellCode = 42;
  std::uint32_t startedPid = 4242;

  std::vector<std::string> events;
  std::string infoText;

 private:
  class EndedProcess final : public ChildProcess {
   public:
    void Wait() override {}
  };
};

}  // namespace zelvora::platform::testing
