#include "server/desktop_meta.h"

#include <gtest/gtest.h>

namespace zelvora::server {
namespace {

TEST(InjectDesktopMetaTag, Table) {
  const std::string marker = "\n    <meta name=\"zv-desktop\" content=\"1\" />";
  ASSERT_EQ(marker.size(), 43U);
  const std::pair<std::string, std::string> cases[] = {
      {"<html><head><title>t</title></head></html>",
       "<html><head>" + marker + "<title>t</title></head></html>"},
      {"<HTML><HEAD lang=\"ar\"><TITLE>", "<HTML><HEAD lang=\"ar\">" + marker + "<TITLE>"},
      // Already marked, with either quote style and any letter case: unchanged.
      {"<head><meta name=\"zv-desktop\" content=\"1\" /></head>",
       "<head><meta name=\"zv-desktop\" content=\"1\" /></head>"},
      {"<head><META NAME='ZV-DESKTOP' content=1></head>",
       "<head><META NAME='ZV-DESKTOP' content=1></head>"},
      // No head element, or a head tag that never closes: unchanged.
      {"<html><body>x</body></html>", "<html><body>x</body></html>"},
      {"<head", "<head"},
      {"", ""},
      // "<header" also starts with "<head": the first occurrence wins, as written.
      {"<header></header>", "<header>" + marker + "</header>"},
  };
  for (const auto& [page, marked] : cases) EXPECT_EQ(injectDesktopMetaTag(page), marked) << page;
}

}  // namespace
}  // namespace zelvora::server
