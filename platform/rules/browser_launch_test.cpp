/*
 * Checks the switches, the quoting of the command line and the whole launch sequence without
 * starting a process. The fake host appends a line to its event list for folders made, files
 * written, starts, job assignments and warnings, so comparing that list checks both what happened
 * and in which order. Failure cases set one field of the host and then look at the result and at
 * the end of the list.
 */
#include "platform/rules/browser_launch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rules/fake_launch_host.h"

namespace zelvora::platform {
namespace {

using testing::FakeLaunchHost;
using testing::kChrome;
using testing::kEdgeX86;
using testing::kEngineFile;
using testing::kProfileRoot;

const std::string kUrl = "http://127.0.0.1:47821";
const std::string kRoot = kProfileRoot;
// The executable's path has spaces and is quoted; the switches have none and stay bare. The
// profile path follows from the fake's default environment.
const std::string kEdgeCommand =
    "\"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe\" "
    "--app=http://127.0.0.1:47821 "
    "--user-data-dir=C:\\Users\\Amal\\AppData\\Local\\Zelvora\\profile-edge "
    "--window-size=1280,820 --no-first-run --no-default-browser-check "
    "--disable-background-mode --no-service-autorun";

TEST(AppWindowSwitches, AreTheSevenSwitchesInOrder) {
  EXPECT_EQ(appWindowSwitches("http://127.0.0.1:5", "C:\\p"),
            (std::vector<std::string>{"--app=http://127.0.0.1:5", "--user-data-dir=C:\\p",
                                      "--window-size=1280,820", "--no-first-run",
                                      "--no-default-browser-check", "--disable-background-mode",
                                      "--no-service-autorun"}));
}

// Pairs an argument list with its line. The hard rows are a backslash at the end of a quoted
// argument, which is doubled, and two backslashes before a quote, which become five.
TEST(WindowsCommandLine, QuotesOnlyWhatTheRuntimeWouldSplitOrLose) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"C:\\b\\x.exe", "--a=1"}, "C:\\b\\x.exe --a=1"},
      {{"C:\\Program Files\\x.exe"}, "\"C:\\Program Files\\x.exe\""},
      {{"x", "--user-data-dir=C:\\Users\\Amal Z\\p"}, "x \"--user-data-dir=C:\\Users\\Amal Z\\p\""},
      {{"x", ""}, "x \"\""},
      {{"x", "a\"b"}, "x \"a\\\"b\""},
      {{"x", "C:\\dir with space\\"}, "x \"C:\\dir with space\\\\\""},
      {{"x", "a\\\\\"b c"}, "x \"a\\\\\\\\\\\"b c\""},
      {{"x", "tab\there"}, "x \"tab\there\""},
  };
  for (const auto& [argv, line] : cases) {
    // The first element is the program and the rest are its arguments, matching the two
    // parameters.
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    EXPECT_EQ(windowsCommandLine(argv.front(), rest), line);
  }
}

TEST(LaunchDesktopWindow, StartsTheBrowserWithItsProfileAndRemembersTheEngine) {
  FakeLaunchHost host;
  host.existing = {kEdgeX86};
  const auto launched = launchDesktopWindowWith(host, kUrl);
  EXPECT_NE(launched.process, nullptr);
  EXPECT_EQ(launched.pid, 4242u);
  // Two folders are made: the profile folder by the launch itself, then its parent by the step
  // that remembers the engine. The engine is written before the start, and the job comes before
  // the window's process id.
  EXPECT_EQ(host.events, (std::vector<std::string>{
                             "mkdir " + kRoot + "\\profile-edge",
                             "mkdir " + kRoot,
                             "write " + kRoot + "\\engine.txt = edge\n",
                             "start " + kEdgeCommand,
                             "job 4242",
                             "app-pid 4242",
                         }));
}

TEST(LaunchDesktopWindow, RewritesTheEngineFileWhenTheRememberedEngineIsGone) {
  FakeLaunchHost host;
  host.files[kEngineFile] = "brave\n";
  host.existing = {kChrome};
  (void)launchDesktopWindowWith(host, kUrl);
  // Brave was remembered but only Chrome exists, so the file must follow the browser that was
  // really chosen.
  EXPECT_EQ(host.files[kEngineFile], "chrome\n");
}

TEST(LaunchDesktopWindow, WithoutLocalAppDataUsesTheExecutablesFolderAndWritesNoEngineFile) {
  FakeLaunchHost host;
  host.env.erase("LOCALAPPDATA");
  host.existing = {kEdgeX86};
  (void)launchDesktopWindowWith(host, kUrl);
  // Folder, start, job and process id make four; a written engine file would add to the count.
  ASSERT_EQ(host.events.size(), 4u);
  EXPECT_EQ(host.events[0], "mkdir D:\\Apps\\Zelvora\\Zelvora-profile-edge");
  // The trailing space in the searched text shows that the folder name ends there and that the
  // switch is not quoted.
  EXPECT_NE(host.events[1].find("--user-data-dir=D:\\Apps\\Zelvora\\Zelvora-profile-edge "),
            std::string::npos);
}

TEST(LaunchDesktopWindow, ProfileFolderFailureIsLoggedAndTheBrowserStillStarts) {
  FakeLaunchHost host;
  host.existing = {kEdgeX86};
  host.unmakeableDirs = {kRoot + "\\profile-edge"};
  const auto launched = launchDesktopWindowWith(host, kUrl);
  EXPECT_EQ(launched.pid, 4242u);
  ASSERT_FALSE(host.events.empty());
  // The warning has to be the first event, since the refused folder leaves none of its own.
  // Backslashes appear doubled because the path is quoted for the log.
  EXPECT_EQ(
      host.events.front(),
      "warn LaunchDesktopWindow: MkdirAll(\"C:\\\\Users\\\\Amal\\\\AppData\\\\Local\\\\Zelvora"
      "\\\\profile-edge\") failed: Access is denied.");
}

TEST(LaunchDesktopWindow, JobFailureIsLoggedAndTheProcessIsStillReturned) {
  FakeLaunchHost host;
  host.existing = {kEdgeX86};
  host.assignError = "Access is denied.";
  const auto launched = launchDesktopWindowWith(host, kUrl);
  EXPECT_NE(launched.process, nullptr);
  EXPECT_EQ(launched.pid, 4242u);
  // Only the last three events matter here; the folder and start events before them are covered
  // above.
  const std::vector<std::string> tail(host.events.end() - 3, host.events.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{
                "job 4242",
                "warn LaunchDesktopWindow: assignPIDToAppJob(4242) warning: Access is denied.",
                "app-pid 4242",
            }));
}

// A browser is found but cannot be started, so the result must be as empty as when none was found.
TEST(LaunchDesktopWindow, FailedStartLogsThenShowsTheBoxThenOpensTheDefaultBrowser) {
  FakeLaunchHost host;
  host.existing = {kEdgeX86};
  host.startError = "The system cannot find the file specified.";
  const auto launched = launchDesktopWindowWith(host, kUrl);
  EXPECT_EQ(launched.process, nullptr);
  EXPECT_EQ(launched.pid, 0u);
  // The order counts: the warning is logged before the box, which would otherwise hold it back
  // until the user reacts.
  const std::vector<std::string> tail(host.events.end() - 3, host.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "warn LaunchDesktopWindow: failed to start \"C:\\\\Program Files (x86)"
                      "\\\\Microsoft\\\\Edge\\\\Application\\\\msedge.exe\": The system cannot "
                      "find the file specified.",
                      "info Zelvora",
                      "open " + kUrl,
                  }));
  EXPECT_EQ(host.infoText, kFallbackMessage);
}

TEST(LaunchDesktopWindow, NoBrowserShowsTheBoxAndOpensTheDefaultBrowser) {
  FakeLaunchHost host;
  const auto launched = launchDesktopWindowWith(host, kUrl);
  EXPECT_EQ(launched.process, nullptr);
  EXPECT_EQ(launched.pid, 0u);
  // The exact list also shows that no profile folder is made and no engine is remembered when
  // there is no browser.
  EXPECT_EQ(host.events, (std::vector<std::string>{"info Zelvora", "open " + kUrl}));
}

TEST(LaunchDesktopWindow, ShellFailureOfTheFallbackIsLogged) {
  FakeLaunchHost host;
  // Any value up to 32 means failure; the warning carries both this code and the system's text.
  host.shellCode = 2;
  (void)launchDesktopWindowWith(host, kUrl);
  EXPECT_EQ(host.events.back(),
            "warn LaunchDesktopWindow: ShellExecuteW fallback failed (code=2): The system cannot "
            "find the file specified.");
}

TEST(LaunchDesktopWindow, ShellResultAbove32IsSuccess) {
  FakeLaunchHost host;
  // The lowest value that counts as success, so the last event is the opening itself with no
  // warning after it.
  host.shellCode = 33;
  (void)launchDesktopWindowWith(host, kUrl);
  EXPECT_EQ(host.events.back(), "open " + kUrl);
}

}  // namespace
}  // namespace zelvora::platform
