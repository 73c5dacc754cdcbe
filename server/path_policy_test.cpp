/*
 * Follows the path rules in the order a request meets them: decoding the target, spotting "..",
 * cleaning, and the two lists. Each table pairs an input with its exact result, and near misses
 * sit beside the matches to fix where a rule stops.
 */
#include "server/path_policy.h"

#include <gtest/gtest.h>

namespace zelvora::server {
namespace {

TEST(DecodedTargetPath, ReadsOriginAndAbsoluteForms) {
  struct Case {
    // Starts as null and is set by each row below.
    const char* target = nullptr;
    std::optional<std::string> path;
  };
  // The NUL row gives its length of 4, since the literal would otherwise end after "/a". Decoded
  // slashes and dots come out as plain ones, so the later checks see them; a bad or cut-off escape
  // gives no path at all.
  const Case cases[] = {
      {"/", "/"},
      {"/a/b?x=1", "/a/b"},
      {"/%2e%2e/secret", "/../secret"},
      {"/a%5cb", "/a\\b"},
      {"/a%00b", std::string("/a\0b", 4)},
      {"/%D8%B9", "/\xD8\xB9"},
      {"/a%2Fb", "/a/b"},
      {"http://127.0.0.1:47821/map/x.pbf?v=2", "/map/x.pbf"},
      {"HTTPS://host", "/"},
      {"/bad%zzescape", std::nullopt},
      {"/truncated%4", std::nullopt},
      {"/truncated%", std::nullopt},
      {"*", std::nullopt},
      {"relative/path", std::nullopt},
      {"ftp://host/x", std::nullopt},
      {"", std::nullopt},
      {"?only=query", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decodedTargetPath(c.target), c.path) << c.target;
  }
}

TEST(PathPolicy, DotDotSegmentsAreFoundOnTheRawPath) {
  EXPECT_TRUE(hasDotDotSegment("/a/../index.html"));
  // A segment needs no slash around it to count.
  EXPECT_TRUE(hasDotDotSegment(".."));
  EXPECT_TRUE(hasDotDotSegment("/x/.."));
  // Names that merely begin with two dots, or consist of three, are ordinary segments.
  EXPECT_FALSE(hasDotDotSegment("/a/..b/c"));
  EXPECT_FALSE(hasDotDotSegment("/a/.../c"));
  EXPECT_FALSE(hasDotDotSegment("/a//b"));
}

TEST(PathPolicy, CleaningIsLexical) {
  // The double-slash row shows that a special path cannot be disguised by repeating its leading
  // slash.
  const std::pair<const char*, const char*> cases[] = {
      {"/", "/"},
      {"//", "/"},
      {"", "/"},
      {"//__zv_desktop.json", "/__zv_desktop.json"},
      {"/a/./b/", "/a/b"},
      {"/a//b///c", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/../..", "/"},
      {"/driver/settings/", "/driver/settings"},
  };
  for (const auto& [raw, cleaned] : cases) EXPECT_EQ(cleanPath(raw), cleaned) << raw;
}

// Both lists are asked about every path because they are linked: a blocked path must also refuse
// the fallback, while "/assets" refuses the fallback without being blocked.
TEST(PathPolicy, HardBlockedAndNoFallbackFolders) {
  struct Case {
    const char* path;
    bool blocked;
    bool noFallback;
  };
  // Mixed-case rows check that matching ignores letter case. "/_headers/x" is free because that
  // rule covers the exact name alone.
  const Case cases[] = {
      {"/portal-admin", true, true},
      {"/Portal-Admin/x", true, true},
      {"/portal-administrator", true, true},
      {"/DOWNLOADS", true, true},
      {"/downloads/setup.exe", true, true},
      {"/downloadsX", false, false},
      {"/_headers", true, true},
      {"/_headers/x", false, false},
      {"/assets", false, true},
      {"/ASSETS/app.js", false, true},
      {"/assets-extra", false, false},
      {"/map", false, true},
      {"/mapx/route", false, false},
      {"/icons/icon.png", false, true},
      {"/driver/route", false, false},
      {"/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isHardBlockedPath(c.path), c.blocked) << c.path;
    EXPECT_EQ(isNoSpaFallbackPath(c.path), c.noFallback) << c.path;
  }
}

}  // namespace
}  // namespace zelvora::server
