#pragma once

// Finding a Chromium-based browser (Edge, Chrome, Brave) that opens the client as an
// application window, remembering the chosen engine, and naming its private profile
// folder. Plain logic over the few system operations of DiscoveryHost, so it runs with
// fakes anywhere. Paths are Windows paths in UTF-8.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace zelvora::platform {

enum class RegistryHive { CurrentUser, LocalMachine };

class DiscoveryHost {
 public:
  virtual ~DiscoveryHost() = default;
  // Empty when unset.
  virtual std::string Getenv(const std::string& name) = 0;
  // Whether the status of the file or folder can be read.
  virtual bool Exists(const std::string& path) = 0;
  // The entry names of a folder, or nothing when it cannot be listed.
  virtual std::optional<std::vector<std::string>> ListDir(const std::string& path) = 0;
  // Creates the folder and its parents; an existing folder is fine.
  virtual Result<Ok> MakeDirs(const std::string& path) = 0;
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  virtual Result<Ok> WriteFile(const std::string& path, const std::string& content) = 0;
  virtual std::optional<std::string> ExecutablePath() = 0;
  // The default value of the key as text (expandable text unexpanded), or nothing.
  virtual std::optional<std::string> ReadRegistryDefault(RegistryHive hive,
                                                         const std::string& key) = 0;
};

// "edge", "chrome" or "brave" for a browser executable's path or name; empty otherwise.
std::string browserEngineKey(std::string_view pathOrName);

// The registered path of an executable below App Paths (current user first), if it exists.
std::string lookupAppPathRegistry(DiscoveryHost& host, const std::string& exeName);

// The path of an installed engine, registered or in its program folders; empty if none.
std::string findBrowserByEngine(DiscoveryHost& host, std::string_view engine);

struct ProfileRoot {
  std::string dir;
  // Below the user's local application data (else beside the executable).
  bool userDataRoot = false;
};
ProfileRoot profileRootDir(DiscoveryHost& host);

// The engine remembered in "engine.txt", or empty.
std::string readPreferredEngine(DiscoveryHost& host);
// Remembers the engine of the browser about to start; failures are ignored.
void persistBrowserEngine(DiscoveryHost& host, const std::string& browserPath);

bool dirHasUserData(DiscoveryHost& host, const std::string& dir);
std::string resolveProfileDir(DiscoveryHost& host, const ProfileRoot& root,
                              const std::string& browserPath);
std::string ProfileDirForBrowser(DiscoveryHost& host, const std::string& browserPath);

// The browser to start: the remembered engine if installed, else Edge, Chrome, Brave.
std::string FindAppBrowser(DiscoveryHost& host);

// Joins a folder and a relative name with a backslash.
std::string joinWindowsPath(std::string_view dir, std::string_view name);
// The folder part of a path ("." when there is none).
std::string windowsDirName(std::string_view path);

}  // namespace zelvora::platform
