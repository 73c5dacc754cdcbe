/*
 * Runs browser discovery against a fake host whose environment, registry, files and folders are
 * plain fields, so no real system is touched. Two tables drive most of it: one sets up a host and
 * names the browser expected from FindAppBrowser, the other names the expected profile folder.
 * Each case starts with a fresh host and changes only what it needs. The last tests read the
 * host's event list to see which folders and files were written, and in which order.
 */
#include "platform/rules/browser_discovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/rules/fake_launch_host.h"

namespace zelvora::platform {
namespace {

using testing::FakeLaunchHost;
using testing::kBrave;
using testing::kChrome;
using testing::kEdgeX86;
using testing::kEngineFile;
using testing::kProfileRoot;

// Covers both slash directions, letter case, surrounding spaces and names without ".exe". "edge"
// and "chrome.exe.bak" guard against matching a key or a mere prefix.
TEST(BrowserEngineKey, DerivesTheKeyFromAnExecutablePathOrName) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe", "edge"},
      {"C:/Apps/Google/CHROME.EXE", "chrome"},
      {"  brave  ", "brave"},
      {"msedge", "edge"},
      {"D:\\portable\\Brave.exe", "brave"},
      {"edge", ""},
      {"chrome.exe.bak", ""},
      {"C:\\Program Files\\Mozilla Firefox\\firefox.exe", ""},
      {"", ""},
  };
  // The input is printed on failure, since the loop would not show which row broke.
  for (const auto& [input, key] : cases) EXPECT_EQ(browserEngineKey(input), key) << input;
}

TEST(WindowsPaths, JoinAndFolderName) {
  EXPECT_EQ(joinWindowsPath("C:\\Users\\A\\", "Zelvora"), "C:\\Users\\A\\Zelvora");
  // The root's own backslash is the one kept at the seam, not a second one.
  EXPECT_EQ(joinWindowsPath("C:\\", "x\\y.exe"), "C:\\x\\y.exe");
  // Only the seam changes: the forward slash in "C:/data" survives.
  EXPECT_EQ(joinWindowsPath("C:/data", "\\engine.txt"), "C:/data\\engine.txt");
  EXPECT_EQ(windowsDirName("D:\\Apps\\Zelvora\\z.exe"), "D:\\Apps\\Zelvora");
  // Without the added backslash the result would be "C:", which Windows reads as the current
  // folder of that drive.
  EXPECT_EQ(windowsDirName("C:\\z.exe"), "C:\\");
  EXPECT_EQ(windowsDirName("z.exe"), ".");
}

// The setup function runs on a default host before the lookup; the name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct DiscoveryCase {
  const char* name;
  std::function<void(FakeLaunchHost&)> setup;
  std::string browser;  // what FindAppBrowser answers
};

class FindAppBrowserTest : public ::testing::TestWithParam<DiscoveryCase> {};

TEST_P(FindAppBrowserTest, ChoosesTheExpectedBrowser) {
  FakeLaunchHost host;
  GetParam().setup(host);
  EXPECT_EQ(FindAppBrowser(host), GetParam().browser);
}

// Cases with several existing paths check the order of the search; those with a single one check
// that a place is reached at all.
const DiscoveryCase kDiscoveryCases[] = {
    {"EngineOrderBeatsRegistration",
     [](FakeLaunchHost& h) {
       // Chrome is registered and Edge is merely present in its program folder, yet Edge wins:
       // every place for one engine is searched before the next engine is considered.
       h.RegisterAppPath(RegistryHive::CurrentUser, "chrome.exe", kChrome);
       h.existing = {kChrome, kEdgeX86};
     },
     kEdgeX86},
    {"RegisteredEdgeIsTakenFromTheRegistry",
     [](FakeLaunchHost& h) {
       h.RegisterAppPath(RegistryHive::LocalMachine, "msedge.exe", "E:\\Edge\\msedge.exe");
       // The default Edge path exists too, so the result shows that the registry is asked first.
       h.existing = {kEdgeX86, "E:\\Edge\\msedge.exe"};
     },
     "E:\\Edge\\msedge.exe"},
    {"QuotedRegistryValueIsTrimmedOfSpacesThenQuotes",
     [](FakeLaunchHost& h) {
       // The outer spaces have to go first, or the quotes would not be at the ends and would
       // remain. The space within "My Edge" must survive.
       h.RegisterAppPath(RegistryHive::CurrentUser, "msedge.exe", "  \"E:\\My Edge\\msedge.exe\" ");
       h.existing = {"E:\\My Edge\\msedge.exe"};
     },
     "E:\\My Edge\\msedge.exe"},
    {"RegisteredPathThatDoesNotExistIsSkipped",
     [](FakeLaunchHost& h) {
       h.RegisterAppPath(RegistryHive::CurrentUser, "msedge.exe", "\"E:\\Gone\\msedge.exe\"");
       h.existing = {kEdgeX86};
     },
     kEdgeX86},
    {"CurrentUserRegistrationComesBeforeLocalMachine",
     [](FakeLaunchHost& h) {
       h.RegisterAppPath(RegistryHive::CurrentUser, "chrome.exe", "U:\\chrome.exe");
       h.RegisterAppPath(RegistryHive::LocalMachine, "chrome.exe", "M:\\chrome.exe");
       // Both files exist, so only the order of the hives can decide.
       h.existing = {"U:\\chrome.exe", "M:\\chrome.exe"};
     },
     "U:\\chrome.exe"},
    {"MissingCurrentUserFileFallsToLocalMachine",
     [](FakeLaunchHost& h) {
       h.RegisterAppPath(RegistryHive::CurrentUser, "chrome.exe", "U:\\chrome.exe");
       h.RegisterAppPath(RegistryHive::LocalMachine, "chrome.exe", "M:\\chrome.exe");
       // The current user's value is still there but its file is not, which must not hide the
       // machine's value.
       h.existing = {"M:\\chrome.exe"};
     },
     "M:\\chrome.exe"},
    {"EdgeIsLookedForBelowTheThirtyTwoBitFolderFirst",
     [](FakeLaunchHost& h) {
       // The folder under "Program Files" is listed first here, so the answer follows the engine's
       // root order and not the order of this list.
       h.existing = {"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe", kEdgeX86};
     },
     kEdgeX86},
    {"ChromeIsLookedForBelowTheSixtyFourBitFolderFirst",
     [](FakeLaunchHost& h) {
       h.existing = {"C:\\Program Files (x86)\\Google\\Chrome\\Application\\chrome.exe", kChrome};
     },
     kChrome},
    {"PerUserInstallBelowLocalAppData",
     [](FakeLaunchHost& h) {
       // The last of the three roots, reached after both program folders have failed.
       h.existing = {"C:\\Users\\Amal\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"};
     },
     "C:\\Users\\Amal\\AppData\\Local\\Google\\Chrome\\Application\\chrome.exe"},
    {"UnsetProgramFolderIsNotSearchedRelativeToTheWorkingFolder",
     [](FakeLaunchHost& h) {
       h.env.erase("ProgramFiles(x86)");
       h.env.erase("ProgramFiles");
       h.env.erase("LOCALAPPDATA");
       // This relative path is what an empty root would leave of the install tail. It exists in
       // the fake, so a missing check for unset roots would return it.
       h.existing = {"Microsoft\\Edge\\Application\\msedge.exe"};
     },
     ""},
    {"RememberedEngineWithCapitalSpacesAndLineBreakSelectsChrome",
     [](FakeLaunchHost& h) {
       // The text is trimmed and lowered before it is compared, so this reads as "chrome" and
       // outranks the installed Edge.
       h.files[kEngineFile] = " Chrome\n";
       h.existing = {kEdgeX86, kChrome};
     },
     kChrome},
    {"RememberedOtherBrowserIsIgnored",
     [](FakeLaunchHost& h) {
       // Only the three known keys count; other content behaves like a missing file.
       h.files[kEngineFile] = "firefox\n";
       h.existing = {kEdgeX86, kChrome};
     },
     kEdgeX86},
    {"RememberedEngineUninstalledFallsBackToTheDefaultOrder",
     [](FakeLaunchHost& h) {
       // Brave is remembered but absent, and so is Edge, which leaves Chrome as the next in the
       // table.
       h.files[kEngineFile] = "brave\n";
       h.existing = {kChrome};
     },
     kChrome},
    {"RememberedBrave",
     [](FakeLaunchHost& h) {
       h.files[kEngineFile] = "brave";
       h.existing = {kEdgeX86, kBrave};
     },
     kBrave},
    {"WithoutLocalAppDataNoEngineFileIsRead",
     [](FakeLaunchHost& h) {
       h.env.erase("LOCALAPPDATA");
       // Both possible places name Chrome, so an answer of Edge proves that neither file was used.
       h.files["D:\\Apps\\Zelvora\\engine.txt"] = "chrome\n";
       h.files[kEngineFile] = "chrome\n";
       h.existing = {kEdgeX86, kChrome};
     },
     kEdgeX86},
    {"NothingInstalled", [](FakeLaunchHost&) {}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindAppBrowserTest, ::testing::ValuesIn(kDiscoveryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The browser is only a path to derive the key from; it need not exist in the fake.
struct ProfileCase {
  const char* name;
  std::function<void(FakeLaunchHost&)> setup;
  std::string browser;
  std::string profile;
};

class ProfileDirTest : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileDirTest, NamesTheProfileFolder) {
  FakeLaunchHost host;
  GetParam().setup(host);
  EXPECT_EQ(ProfileDirForBrowser(host, GetParam().browser), GetParam().profile);
}

// Has to stay above the table below: both are initialised in the order they are written, and the
// table's strings are built from this one.
const std::string kRoot = kProfileRoot;

const ProfileCase kProfileCases[] = {
    {"EdgeGetsItsOwnFolder", [](FakeLaunchHost&) {}, kEdgeX86, kRoot + "\\profile-edge"},
    {"ChromeGetsItsOwnFolder", [](FakeLaunchHost&) {}, kChrome, kRoot + "\\profile-chrome"},
    {"BraveGetsItsOwnFolder", [](FakeLaunchHost&) {}, kBrave, kRoot + "\\profile-brave"},
    {"UnknownBrowserUsesThePlainFolder", [](FakeLaunchHost&) {}, "C:\\x\\firefox.exe",
     kRoot + "\\profile"},
    {"EdgeKeepsTheOlderFolderWhileItsOwnIsEmpty",
     [](FakeLaunchHost& h) {
       // An empty folder is listed here, unlike the next case, where it is missing; both must lead
       // to the older folder.
       h.dirs[kRoot + "\\profile-edge"] = {};
       h.dirs[kRoot + "\\profile"] = {"Default"};
     },
     kEdgeX86, kRoot + "\\profile"},
    {"EdgeKeepsTheOlderFolderWhileItsOwnIsMissing",
     [](FakeLaunchHost& h) { h.dirs[kRoot + "\\profile"] = {"Local State"}; }, kEdgeX86,
     kRoot + "\\profile"},
    {"EdgesOwnFolderWinsOnceItHoldsAnything",
     [](FakeLaunchHost& h) {
       // Both folders hold data, and the engine's own one takes precedence, so a profile already
       // in use is not swapped back.
       h.dirs[kRoot + "\\profile-edge"] = {"Default"};
       h.dirs[kRoot + "\\profile"] = {"Default"};
     },
     kEdgeX86, kRoot + "\\profile-edge"},
    {"EmptyOlderFolderIsNotUsed", [](FakeLaunchHost& h) { h.dirs[kRoot + "\\profile"] = {}; },
     kEdgeX86, kRoot + "\\profile-edge"},
    {"OlderFolderIsOnlyForEdge",
     [](FakeLaunchHost& h) { h.dirs[kRoot + "\\profile"] = {"Default"}; }, kChrome,
     kRoot + "\\profile-chrome"},
    {"LocalAppDataIsTrimmed", [](FakeLaunchHost& h) { h.env["LOCALAPPDATA"] = "  E:\\Data\\ "; },
     kChrome, "E:\\Data\\Zelvora\\profile-chrome"},
    {"WithoutLocalAppDataTheProfileLiesBesideTheExecutable",
     [](FakeLaunchHost& h) { h.env["LOCALAPPDATA"] = " "; }, kEdgeX86,
     "D:\\Apps\\Zelvora\\Zelvora-profile-edge"},
    {"WithoutLocalAppDataAnUnknownBrowserGetsThePlainFolder",
     [](FakeLaunchHost& h) { h.env.erase("LOCALAPPDATA"); }, "C:\\x\\opera.exe",
     "D:\\Apps\\Zelvora\\Zelvora-profile"},
    {"WithoutLocalAppDataOrExecutablePathTheWorkingFolder",
     [](FakeLaunchHost& h) {
       // With neither source for a root, the folder becomes "." and the profile path is relative.
       h.env.erase("LOCALAPPDATA");
       h.exePath.reset();
     },
     kBrave, ".\\Zelvora-profile-brave"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileDirTest, ::testing::ValuesIn(kProfileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PersistBrowserEngine, WritesTheKeyAndALineFeedBelowTheProfileRoot) {
  FakeLaunchHost host;
  persistBrowserEngine(host, kChrome);
  // The folder has to be created before the file is written into it, so the order of events
  // matters here.
  EXPECT_EQ(host.events, (std::vector<std::string>{"mkdir " + kRoot,
                                                   "write " + kRoot + "\\engine.txt = chrome\n"}));
  // Reading back through the same host shows that the added line feed does no harm.
  EXPECT_EQ(readPreferredEngine(host), "chrome");
}

// The two hosts stop at different checks: the first has no engine key, the second has a key but no
// user data root.
TEST(PersistBrowserEngine, WritesNothingForAnUnknownBrowserOrWithoutLocalAppData) {
  FakeLaunchHost unknown;
  persistBrowserEngine(unknown, "C:\\x\\firefox.exe");
  EXPECT_TRUE(unknown.events.empty());

  FakeLaunchHost besideExe;
  besideExe.env.erase("LOCALAPPDATA");
  persistBrowserEngine(besideExe, kEdgeX86);
  EXPECT_TRUE(besideExe.events.empty());
}

TEST(PersistBrowserEngine, GivesUpWhenTheRootCannotBeCreated) {
  FakeLaunchHost host;
  // The fake records no event for a folder it refuses to create, so an empty list means that no
  // write was attempted either.
  host.unmakeableDirs = {kRoot};
  persistBrowserEngine(host, kEdgeX86);
  EXPECT_TRUE(host.events.empty());
}

}  // namespace
}  // namespace zelvora::platform
