/*
 * Checks finished responses for small contents, without a server. One table drives the conditional
 * and single-range cases through a helper that presets Content-Type. Separate tests cover what the
 * table does not show: the exact multipart bytes, whether the body is a view or a copy, how the
 * type is found, and an unknown modification time.
 */
#include "server/content_responder.h"

#include <gtest/gtest.h>

namespace zelvora::server {
namespace {

constexpr UnixSeconds kModified = 1797597296;  // Fri, 18 Dec 2026 12:34:56 GMT
// This must spell the same instant as kModified. The next two lie one second to either side, so
// the rows probe the edge of the date comparisons: equal and later mean unchanged, earlier means
// modified.
const std::string kModifiedText = "Fri, 18 Dec 2026 12:34:56 GMT";
const std::string kEarlier = "Fri, 18 Dec 2026 12:34:55 GMT";
const std::string kLater = "Fri, 18 Dec 2026 12:34:57 GMT";

// One row: request headers in, then status, body and response headers out. Headers that a row does
// not list go unchecked.
struct Case {
  const char* label;
  std::vector<std::pair<std::string, std::string>> headers;
  int status;
  std::string body;
  std::vector<std::pair<std::string, std::string>> expectedHeaders;  // "" = absent
  // Kept last with a default, so that only the HEAD rows have to name it.
  std::string method = "GET";
};

// The default bytes equal their own offsets, so a body shows which range was sent: bytes 2 to 4
// read "234".
Response respond(const Case& c, std::string_view bytes = "0123456789") {
  Request request;
  request.method = c.method;
  request.target = "/map/tile.pmtiles";
  for (const auto& [name, value] : c.headers) request.headers.add(name, value);
  Response response;
  // Preset so that the table does not depend on type detection and can see a 304 remove the type
  // and a 416 replace it.
  response.headers.set("Content-Type", "application/vnd.pmtiles");
  respondWithContent(request, Content{"tile.pmtiles", kModified, bytes, true}, "BOUNDARY",
                     response);
  return response;
}

TEST(RespondWithContent, ConditionalAndRangeTable) {
  // Rows with two headers fix the precedence. If-Match "*" beside an outdated If-Unmodified-Since
  // gives 200, as the date is not read. A plain If-None-Match tag beside an equal
  // If-Modified-Since gives 200 likewise. An equal If-Modified-Since beside a Range gives 304,
  // since preconditions run before ranges.
  const Case cases[] = {
      {"plain GET",
       {},
       200,
       "0123456789",
       {{"Content-Length", "10"}, {"Last-Modified", kModifiedText}, {"Accept-Ranges", "bytes"}}},
      {"HEAD has headers only", {}, 200, "", {{"Content-Length", "10"}}, "HEAD"},
      {"If-Modified-Since equal",
       {{"If-Modified-Since", kModifiedText}},
       304,
       "",
       {{"Content-Length", ""}, {"Content-Type", ""}, {"Last-Modified", kModifiedText}}},
      {"If-Modified-Since later", {{"If-Modified-Since", kLater}}, 304, "", {}},
      {"If-Modified-Since earlier", {{"If-Modified-Since", kEarlier}}, 200, "0123456789", {}},
      {"If-Modified-Since garbage", {{"If-Modified-Since", "yesterday"}}, 200, "0123456789", {}},
      {"If-None-Match star", {{"If-None-Match", "*"}}, 304, "", {}},
      {"If-None-Match star in list", {{"If-None-Match", "\"a\", *"}}, 304, "", {}},
      {"If-None-Match other tag overrides If-Modified-Since",
       {{"If-None-Match", "\"abc\""}, {"If-Modified-Since", kModifiedText}},
       200,
       "0123456789",
       {}},
      {"If-Unmodified-Since equal",
       {{"If-Unmodified-Since", kModifiedText}},
       200,
       "0123456789",
       {}},
      {"If-Unmodified-Since earlier",
       {{"If-Unmodified-Since", kEarlier}},
       412,
       "",
       {{"Content-Length", "0"}}},
      {"If-Match star",
       {{"If-Match", "*"}, {"If-Unmodified-Since", kEarlier}},
       200,
       "0123456789",
       {}},
      {"If-Match tag", {{"If-Match", "\"abc\""}}, 412, "", {}},
      {"one range",
       {{"Range", "bytes=2-4"}},
       206,
       "234",
       {{"Content-Range", "bytes 2-4/10"},
        {"Content-Length", "3"},
        {"Content-Type", "application/vnd.pmtiles"}}},
      {"suffix range", {{"Range", "bytes=-3"}}, 206, "789", {{"Content-Range", "bytes 7-9/10"}}},
      {"HEAD of a range", {{"Range", "bytes=2-4"}}, 206, "", {{"Content-Length", "3"}}, "HEAD"},
      {"unsatisfiable",
       {{"Range", "bytes=10-"}},
       416,
       "Range Not Satisfiable\n",
       {{"Content-Range", "bytes */10"}, {"Content-Type", "text/plain; charset=utf-8"}}},
      {"malformed range sends all", {{"Range", "bytes=4-2"}}, 200, "0123456789", {}},
      {"If-Range equal keeps range",
       {{"Range", "bytes=0-0"}, {"If-Range", kModifiedText}},
       206,
       "0",
       {}},
      {"If-Range other date drops range",
       {{"Range", "bytes=0-0"}, {"If-Range", kEarlier}},
       200,
       "0123456789",
       {{"Content-Range", ""}}},
      {"If-Range tag drops range",
       {{"Range", "bytes=0-0"}, {"If-Range", "\"tag\""}},
       200,
       "0123456789",
       {}},
      {"304 wins over range",
       {{"Range", "bytes=0-0"}, {"If-Modified-Since", kModifiedText}},
       304,
       "",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Response response = respond(c);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.bodyText(), c.body);
    for (const auto& [name, value] : c.expectedHeaders) {
      EXPECT_EQ(response.headers.get(name), value) << name;
      // An empty expected value asks for a missing header, which a header present with an empty
      // value must not satisfy.
      EXPECT_EQ(response.headers.has(name), !value.empty()) << name;
    }
  }
}

TEST(RespondWithContent, SeveralRangesMakeAMultipartBody) {
  // The status 0 and the empty body only fill the row; respond does not read them.
  const Response response = respond({"", {{"Range", "bytes=0-1,5-6"}}, 0, "", {}});
  EXPECT_EQ(response.status, 206);
  EXPECT_EQ(response.headers.get("Content-Type"), "multipart/byteranges; boundary=BOUNDARY");
  const std::string expected =
      "--BOUNDARY\r\nContent-Range: bytes 0-1/10\r\nContent-Type: application/vnd.pmtiles\r\n\r\n01"
      "\r\n--BOUNDARY\r\nContent-Range: bytes 5-6/10\r\nContent-Type: "
      "application/vnd.pmtiles\r\n\r\n56"
      "\r\n--BOUNDARY--\r\n";
  EXPECT_EQ(response.bodyText(), expected);
  // Checks the running count against the real bytes, here 84 + 86 + 16 = 186.
  EXPECT_EQ(response.headers.get("Content-Length"), std::to_string(expected.size()));
}

TEST(RespondWithContent, BodyViewsTheContentUnlessItIsShortLived) {
  const std::string bytes = "abcdef";
  Request request;
  request.method = "GET";
  Response borrowed;
  respondWithContent(request, Content{"a.txt", kModified, bytes, true}, "B", borrowed);
  ASSERT_EQ(borrowed.body.size(), 1U);
  // Equal pointers prove that nothing was copied.
  EXPECT_EQ(std::get<std::string_view>(borrowed.body[0]).data(), bytes.data());

  Response copied;
  respondWithContent(request, Content{"a.txt", kModified, bytes, false}, "B", copied);
  ASSERT_EQ(copied.body.size(), 1U);
  // std::get throws if the part holds a view, so this passes only when the response owns its
  // string.
  EXPECT_EQ(std::get<std::string>(copied.body[0]), bytes);
}

TEST(RespondWithContent, TypeComesFromTheNameOrTheBytes) {
  Request request;
  request.method = "GET";
  // The rows take three routes: ".xml" is found by extension, "data" has no dot and is known by
  // its "<?xml" start, and "blob" matches no signature, so its control bytes make it octet-stream.
  const std::pair<Content, const char*> cases[] = {
      {Content{"notes.xml", kModified, "<notes/>", true}, "text/xml; charset=utf-8"},
      {Content{"data", kModified, "<?xml version=\"1.0\"?>", true}, "text/xml; charset=utf-8"},
      {Content{"blob", kModified, std::string_view("\x01\x02", 2), true},
       "application/octet-stream"},
  };
  for (const auto& [content, type] : cases) {
    // Each row needs a fresh response, because a Content-Type left from the row before would be
    // kept.
    Response response;
    respondWithContent(request, content, "B", response);
    EXPECT_EQ(response.headers.get("Content-Type"), type) << content.name;
  }
}

TEST(RespondWithContent, UnknownTimeSendsNoLastModifiedAndIgnoresDates) {
  Request request;
  request.method = "GET";
  // With kModified this date would give 304; with time 0 it is ignored, hence the 200.
  request.headers.add("If-Modified-Since", kLater);
  Response response;
  respondWithContent(request, Content{"a.txt", 0, "x", true}, "B", response);
  EXPECT_EQ(response.status, 200);
  EXPECT_FALSE(response.headers.has("Last-Modified"));
}

}  // namespace
}  // namespace zelvora::server
