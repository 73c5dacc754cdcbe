/*
 * Picks a browser executable and the profile folder that goes with it. The remembered engine is
 * tried first, then the engine table from top to bottom; for one engine a registered path that
 * exists wins over the install tail joined to each root folder. The profile root decides both
 * where profiles lie and whether the engine file is used at all. A failed lookup comes back as an
 * empty string, and a failed write is dropped.
 */
#include "platform/rules/browser_discovery.h"

#include <array>

#include "platform/rules/text.h"

namespace zelvora::platform {

namespace {

// The key has to equal what browserEngineKey returns, because that text is stored in the engine
// file and later compared with this field. The install tail is relative and needs a root in front.
struct BrowserEngine {
  std::string_view key;
  std::string_view exe;
  std::string_view installTail;
  std::array<std::string_view, 3> rootVariables;  // in the order tried
};

// Edge installs below the 32-bit program folder, the others below the 64-bit one.
constexpr std::array<BrowserEngine, 3> kEngines{{
    {"edge",
     "msedge.exe",
     "Microsoft\\Edge\\Application\\msedge.exe",
     {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}},
    {"chrome",
     "chrome.exe",
     "Google\\Chrome\\Application\\chrome.exe",
     {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}},
    {"brave",
     "brave.exe",
     "BraveSoftware\\Brave-Browser\\Application\\brave.exe",
     {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}},
}};

constexpr std::string_view kAppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr std::string_view kEngineFile = "engine.txt";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Strips each end on its own, so an unpaired quote goes too. Spaces inside the quotes stay, as the
// caller trims spaces before this step.
std::string_view trimQuotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

std::string_view lastPathElement(std::string_view path) {
  const auto pos = path.find_last_of("\\/");
  return pos == std::string_view::npos ? path : path.substr(pos + 1);
}

}  // namespace

// Drops separators only where the two parts meet: "C:\" and "x\y.exe" give "C:\x\y.exe", while a
// slash inside either part is kept. A folder made of separators alone shrinks to one backslash.
std::string joinWindowsPath(std::string_view dir, std::string_view name) {
  while (!name.empty() && isSeparator(name.front())) name.remove_prefix(1);
  if (dir.empty()) return std::string(name);
  while (!dir.empty() && isSeparator(dir.back())) dir.remove_suffix(1);
  std::string out(dir);
  out += '\\';
  out += name;
  return out;
}

std::string windowsDirName(std::string_view path) {
  const auto pos = path.find_last_of("\\/");
  if (pos == std::string_view::npos) return ".";
  std::string dir(path.substr(0, pos));
  // Keep the root: "C:\app.exe" lies in "C:\", "\app.exe" in "\".
  if (dir.empty() || (dir.size() == 2 && dir[1] == ':')) dir += '\\';
  return dir;
}

// Compares the whole last path element, so "chrome.exe.bak" matches nothing. The key "edge" is no
// executable name and gives an empty result as well.
std::string browserEngineKey(std::string_view pathOrName) {
  const auto name = toLowerAscii(lastPathElement(trimSpace(pathOrName)));
  if (name == "brave" || name == "brave.exe") return "brave";
  if (name == "chrome" || name == "chrome.exe") return "chrome";
  if (name == "msedge" || name == "msedge.exe") return "edge";
  return "";
}

std::string lookupAppPathRegistry(DiscoveryHost& host, const std::string& exeName) {
  const std::string key = std::string(kAppPathsKey) + exeName;
  for (const auto hive : {RegistryHive::CurrentUser, RegistryHive::LocalMachine}) {
    const auto value = host.ReadRegistryDefault(hive, key);
    if (!value) continue;
    std::string path(trimQuotes(trimSpace(*value)));
    // A stale registration, whose file is gone, must not end the search: the loop goes on to the
    // machine's hive, and the caller then tries the program folders.
    if (!path.empty() && host.Exists(path)) return path;
  }
  return "";
}

std::string findBrowserByEngine(DiscoveryHost& host, std::string_view engine) {
  for (const auto& candidate : kEngines) {
    if (candidate.key != engine) continue;
    if (auto registered = lookupAppPathRegistry(host, std::string(candidate.exe));
        !registered.empty()) {
      return registered;
    }
    for (const auto variable : candidate.rootVariables) {
      const auto root = host.Getenv(std::string(variable));
      // An unset root would make the tail relative to the working folder.
      if (root.empty()) continue;
      auto path = joinWindowsPath(root, candidate.installTail);
      if (host.Exists(path)) return path;
    }
    // The key matched and no path exists, so the other entries need no look.
    return "";
  }
  return "";
}

ProfileRoot profileRootDir(DiscoveryHost& host) {
  const auto localAppData = host.Getenv("LOCALAPPDATA");
  // A value of spaces alone counts as unset; otherwise the folder would be joined to a blank name.
  if (const auto trimmed = trimSpace(localAppData); !trimmed.empty()) {
    return {joinWindowsPath(trimmed, "Zelvora"), true};
  }
  const auto exe = host.ExecutablePath();
  return {exe ? windowsDirName(*exe) : ".", false};
}

std::string readPreferredEngine(DiscoveryHost& host) {
  const auto root = profileRootDir(host);
  if (!root.userDataRoot) return "";
  const auto content = host.ReadFile(joinWindowsPath(root.dir, kEngineFile));
  if (!content) return "";
  auto key = toLowerAscii(trimSpace(*content));
  if (key == "edge" || key == "chrome" || key == "brave") return key;
  return "";
}

void persistBrowserEngine(DiscoveryHost& host, const std::string& browserPath) {
  const auto key = browserEngineKey(browserPath);
  // An unknown browser leaves the earlier remembered engine in place.
  if (key.empty()) return;
  const auto root = profileRootDir(host);
  if (!root.userDataRoot) return;
  if (!host.MakeDirs(root.dir)) return;
  (void)host.WriteFile(joinWindowsPath(root.dir, kEngineFile), key + "\n");
}

// A folder that cannot be listed counts as holding nothing, the same as an empty one.
bool dirHasUserData(DiscoveryHost& host, const std::string& dir) {
  const auto entries = host.ListDir(dir);
  return entries && !entries->empty();
}

std::string resolveProfileDir(DiscoveryHost& host, const ProfileRoot& root,
                              const std::string& browserPath) {
  const auto key = browserEngineKey(browserPath);
  if (!root.userDataRoot) {
    // Beside the executable the folder carries the prefix "Zelvora-", and the older "profile"
    // folder is not considered.
    return joinWindowsPath(root.dir, key.empty() ? "Zelvora-profile" : "Zelvora-profile-" + key);
  }
  if (key.empty()) return joinWindowsPath(root.dir, "profile");
  auto dir = joinWindowsPath(root.dir, "profile-" + key);
  // Earlier versions kept Edge's data in "profile"; it stays in use until profile-edge
  // holds anything.
  if (key == "edge" && !dirHasUserData(host, dir)) {
    auto legacy = joinWindowsPath(root.dir, "profile");
    // With both folders empty or missing, the result is profile-edge, so a new user never starts
    // in the older folder.
    if (dirHasUserData(host, legacy)) return legacy;
  }
  return dir;
}

std::string ProfileDirForBrowser(DiscoveryHost& host, const std::string& browserPath) {
  return resolveProfileDir(host, profileRootDir(host), browserPath);
}

std::string FindAppBrowser(DiscoveryHost& host) {
  if (const auto preferred = readPreferredEngine(host); !preferred.empty()) {
    // The remembered engine is only a preference: once uninstalled, it falls through to the table
    // order.
    if (auto path = findBrowserByEngine(host, preferred); !path.empty()) return path;
  }
  for (const auto& engine : kEngines) {
    if (auto path = findBrowserByEngine(host, engine.key); !path.empty()) return path;
  }
  return "";
}

}  // namespace zelvora::platform
