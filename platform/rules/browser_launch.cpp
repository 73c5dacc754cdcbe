/*
 * Builds the browser's command line and runs the launch in order: profile folder, remembered
 * engine, process, job, window process id. Only a missing browser or a failed start leads to the
 * default browser; other failures cost a warning at most.
 */
#include "platform/rules/browser_launch.h"

#include <utility>

#include "platform/rules/text.h"

namespace zelvora::platform {

namespace {

// An empty argument needs quotes too, or it would vanish from the line.
void appendQuotedArgument(std::string& out, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) {
    out += arg;
    return;
  }
  // Backslashes are literal except before a quote, where each one is doubled.
  out += '"';
  std::size_t slashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    // Two backslashes before a quote become 2*2+1 = 5: four read back as two, and the fifth
    // escapes the quote. Before other characters the count stays as it was.
    out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
    slashes = 0;
    out += c;
  }
  // These stand before the closing quote and would escape it if they were not doubled.
  out.append(slashes * 2, '\\');
  out += '"';
}

}  // namespace

std::vector<std::string> appWindowSwitches(const std::string& url, const std::string& profileDir) {
  return {
      "--app=" + url,         "--user-data-dir=" + profileDir, "--window-size=1280,820",
      "--no-first-run",       "--no-default-browser-check",    "--disable-background-mode",
      "--no-service-autorun",
  };
}

std::string windowsCommandLine(const std::string& exe, const std::vector<std::string>& args) {
  std::string line;
  appendQuotedArgument(line, exe);
  for (const auto& arg : args) {
    line += ' ';
    appendQuotedArgument(line, arg);
  }
  return line;
}

LaunchResult launchDesktopWindowWith(LaunchHost& host, const std::string& url) {
  if (const auto browser = FindAppBrowser(host); !browser.empty()) {
    const auto profile = ProfileDirForBrowser(host, browser);
    if (auto made = host.MakeDirs(profile); !made) {
      host.Warn("LaunchDesktopWindow: MkdirAll(" + quoteText(profile) +
                ") failed: " + made.error().message);
    }
    persistBrowserEngine(host, browser);
    auto started = host.StartProcess(browser, appWindowSwitches(url, profile));
    if (started) {
      LaunchResult launched = std::move(started).value();
      // The process already runs by now, so a failure here must not lead to the fallback, which
      // would open a second browser.
      if (auto assigned = host.AssignToAppJob(launched.pid); !assigned) {
        host.Warn("LaunchDesktopWindow: assignPIDToAppJob(" + std::to_string(launched.pid) +
                  ") warning: " + assigned.error().message);
      }
      host.SetAppWindowPID(launched.pid);
      return launched;
    }
    host.Warn("LaunchDesktopWindow: failed to start " + quoteText(browser) + ": " +
              started.error().message);
  }
  // Returns only after the user dismisses the box, so the default browser opens afterwards.
  host.ShowInfo("Zelvora", kFallbackMessage);
  const auto opened = host.OpenWithDefaultHandler(url);
  if (opened.code <= 32) {
    host.Warn("LaunchDesktopWindow: ShellExecuteW fallback failed (code=" +
              std::to_string(opened.code) + "): " + opened.lastError);
  }
  return {};
}

}  // namespace zelvora::platform
