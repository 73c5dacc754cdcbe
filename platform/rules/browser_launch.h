#pragma once

// Starting the browser's application window, and the fallback to the default browser
// when no suitable browser can be started. Plain logic over LaunchHost.

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/platform.h"
#include "platform/rules/browser_discovery.h"

namespace zelvora::platform {

// The information box shown before the default browser opens.
inline constexpr char kFallbackMessage[] =
    "لم يتم العثور على Microsoft Edge أو Google Chrome.\n"
    "سيتم فتح Zelvora في المتصفح الافتراضي. للحصول على أفضل تجربة يُنصح بتثبيت Edge أو Chrome.";

class LaunchHost : public DiscoveryHost {
 public:
  struct ShellResult {
    std::intptr_t code = 0;  // 32 or less is a failure
    std::string lastError;
  };

  // Starts the program with the arguments, its standard streams on the null device.
  virtual Result<LaunchResult> StartProcess(const std::string& exe,
                                            const std::vector<std::string>& args) = 0;
  // Registers the process as owned and places it in the job of owned processes.
  virtual Result<Ok> AssignToAppJob(std::uint32_t pid) = 0;
  virtual void SetAppWindowPID(std::uint32_t pid) = 0;
  // Returns when the user dismisses the box.
  virtual void ShowInfo(const std::string& title, const std::string& text) = 0;
  virtual ShellResult OpenWithDefaultHandler(const std::string& url) = 0;
  // A warning of the integration layer (the text after its "[platform] " prefix).
  virtual void Warn(const std::string& text) = 0;
};

// The browser switches that open the URL as an application window with its own profile.
std::vector<std::string> appWindowSwitches(const std::string& url, const std::string& profileDir);

// A command line that the C runtime splits back into exactly these arguments.
std::string windowsCommandLine(const std::string& exe, const std::vector<std::string>& args);

// Starts the browser's application window, or falls back to the default browser (then
// the result holds no process and id 0).
LaunchResult launchDesktopWindowWith(LaunchHost& host, const std::string& url);

}  // namespace zelvora::platform
