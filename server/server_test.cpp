/*
 * Checks the asset server by calling ServeHTTP directly on hand-built requests, with no socket
 * involved. The usual path is a small in-memory tree handed to Server::New, a request whose Host
 * matches the port given there, and assertions on the status, headers and body that come back.
 * Routing, host checks and file headers are table-driven, so a new case is normally one more row.
 * Each test builds its own server and the shared constants are only read, so the tests can run in
 * any order.
 */
#include "server/server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/cache_policy.h"

namespace zelvora::server {
namespace {

// As a date this is Fri, 18 Dec 2026 12:34:56 GMT, the Last-Modified value the header test
// expects. Change both together.
constexpr UnixSeconds kBuilt = 1797597296;
const std::string kPage = "<!doctype html><html><head><title>Z</title></head></html>";
// kPage as it must leave the server: the meta tag goes in directly after the opening head tag and
// the rest stays byte for byte the same. An edit to kPage has to be repeated here.
const std::string kMarkedPage =
    "<!doctype html><html><head>\n    <meta name=\"zv-desktop\" content=\"1\" /><title>Z</title>"
    "</head></html>";
const std::string kNotFoundPage = "<html>tree not found</html>";
const std::string kScript = "console.log(1)";
// Content of tree entries that must not be reachable. Because those entries exist, a 404 for them
// shows that the path is refused, not that the file is absent.
const std::string kSecret = "do not serve";

// The parameter replaces only 404.html; passing an empty string gives a tree whose not-found page
// exists but has no content. "downloads" is present both as a file and as a directory prefix, so
// the bare name and the paths below it can each be requested.
FileTree sampleTree(const std::string& notFound = kNotFoundPage) {
  return FileTree({
      {"index.html", kPage},
      {"404.html", notFound},
      {"sw.js", "sw"},
      {"manifest.webmanifest", "{}"},
      {"assets/app.js", kScript},
      {"assets/sub/sw.js", "nested"},
      {"icons/icon.png", "png"},
      {"map/tiles.pmtiles", "0123456789"},
      {"portal-admin/index.html", kSecret},
      {"downloads/setup.exe", kSecret},
      {"downloads", kSecret},
      {"_headers", kSecret},
      {"data.xml", "<?xml version=\"1.0\"?><a/>"},
  });
}

// A request as the application window sends it, to the server's own address and port.
Request get(std::string target, std::string method = "GET", std::int32_t port = 47821) {
  Request request;
  request.method = std::move(method);
  request.target = std::move(target);
  // The port has to equal the server's current one, otherwise the answer is 421 before any routing
  // shows. A test that calls SetPort must therefore pass the new port here too.
  request.headers.add("Host", std::string("127.0.0.1:").append(std::to_string(port)));
  return request;
}

// The kind of body a routing row expects; the switch in RoutingTable turns it into body and header
// checks. kEmpty is for HEAD rows, whatever their status.
enum class Body { kPage, kNotFound, kFile, kRecord, kPlain, kEmpty };

TEST(ServeHTTP, RoutingTable) {
  // The spaces around the version are deliberate: the record rows below expect "1.0", so they also
  // cover trimming.
  const auto server = Server::New(sampleTree(), " 1.0 ", 47821, kBuilt);
  struct Case {
    const char* target;
    const char* method;
    int status;
    Body body;
    // Read only for kFile rows; the default lets the other rows leave it out.
    std::string file = {};
  };
  // Neighbouring rows mark the boundaries. An unknown path such as /driver/route gets the page,
  // while /logo.png and /assets/missing-route get 404. Blocked names match whole segments, so
  // /downloadsX still gets the page, and they match in any letter case, as /DOWNLOADS shows,
  // whereas /INDEX.HTML does not find index.html. Doubled slashes and "." segments are tolerated,
  // but ".." gives 404 even where the resolved path would exist.
  const Case cases[] = {
      {"/", "GET", 200, Body::kPage},
      {"/", "HEAD", 200, Body::kEmpty},
      {"/", "POST", 405, Body::kPlain},
      {"/", "get", 405, Body::kPlain},
      {"/index.html", "GET", 200, Body::kPage},
      {"/INDEX.HTML", "GET", 404, Body::kNotFound},
      {"/driver/route", "GET", 200, Body::kPage},
      {"/driver/settings/", "GET", 200, Body::kPage},
      {"/downloadsX", "GET", 200, Body::kPage},
      {"/mapx/route", "GET", 200, Body::kPage},
      {"/logo.png", "GET", 404, Body::kNotFound},
      {"/assets/app.js", "GET", 200, Body::kFile, kScript},
      {"/assets/app.js?v=1", "GET", 200, Body::kFile, kScript},
      {"/assets//app.js", "GET", 200, Body::kFile, kScript},
      {"/assets/./app.js", "GET", 200, Body::kFile, kScript},
      {"/assets/missing-route", "GET", 404, Body::kNotFound},
      {"/assets", "GET", 404, Body::kNotFound},
      {"/map", "GET", 404, Body::kNotFound},
      {"/icons/", "GET", 404, Body::kNotFound},
      {"/a/../index.html", "GET", 404, Body::kNotFound},
      {"/%2e%2e/secret", "GET", 404, Body::kNotFound},
      {"/a%5cb", "GET", 404, Body::kNotFound},
      {"/a%00b", "GET", 404, Body::kNotFound},
      {"/bad%zz", "GET", 404, Body::kNotFound},
      {"/__zv_desktop.json", "GET", 200, Body::kRecord},
      {"//__zv_desktop.json", "GET", 200, Body::kRecord},
      {"/__zv_desktop.json", "HEAD", 200, Body::kEmpty},
      {"/x/../__zv_desktop.json", "GET", 404, Body::kNotFound},
      {"/__ZV_DESKTOP.JSON", "GET", 404, Body::kNotFound},
      {"/Portal-Admin/x", "GET", 404, Body::kNotFound},
      {"/portal-admin/index.html", "GET", 404, Body::kNotFound},
      {"/DOWNLOADS", "GET", 404, Body::kNotFound},
      {"/downloads", "GET", 404, Body::kNotFound},
      {"/downloads/setup.exe", "GET", 404, Body::kNotFound},
      {"/_headers", "GET", 404, Body::kNotFound},
      {"/logo.png", "HEAD", 404, Body::kEmpty},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.target);
    const Response response = server->ServeHTTP(get(c.target, c.method));
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.headers.get("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(response.headers.get("X-Frame-Options"), "DENY");
    EXPECT_EQ(response.headers.get("Referrer-Policy"), "no-referrer");
    const std::string body = response.bodyText();
    switch (c.body) {
      case Body::kPage:
        EXPECT_EQ(body, kMarkedPage);
        EXPECT_EQ(response.headers.get("Cache-Control"), kNoStore);
        break;
      case Body::kNotFound:
        EXPECT_EQ(body, kNotFoundPage);
        EXPECT_EQ(response.headers.get("Content-Type"), "text/html; charset=utf-8");
        EXPECT_EQ(response.headers.get("Cache-Control"), kNoStore);
        break;
      case Body::kFile:
        EXPECT_EQ(body, c.file);
        break;
      case Body::kRecord:
        EXPECT_EQ(body, R"({"desktop":true,"version":"1.0","port":47821})");
        // Counted by hand as a second check on the literal above: 39 characters up to the port, 5
        // digits and the closing brace.
        EXPECT_EQ(body.size(), 45U);
        EXPECT_EQ(response.headers.get("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(response.headers.get("Cache-Control"), kNoStore);
        break;
      case Body::kPlain:
        EXPECT_EQ(body, "Method Not Allowed\n");
        EXPECT_EQ(response.headers.get("Allow"), "GET, HEAD");
        EXPECT_EQ(response.headers.get("Content-Type"), "text/plain; charset=utf-8");
        break;
      case Body::kEmpty:
        EXPECT_EQ(body, "");
        // A HEAD answer has no body, yet must not claim a length of zero, since the header
        // describes what GET would send. An absent header passes here as well; the exact value is
        // tested separately.
        EXPECT_NE(response.headers.get("Content-Length"), "0");
        break;
    }
  }
}

// Another name, even one that leads to 127.0.0.1, or another port, means a page elsewhere
// that rebound its name: it learns nothing, not even the desktop record.
TEST(ServeHTTP, AnswersOnlyItsOwnAuthority) {
  const auto server = Server::New(sampleTree(), "1.0", 47821, kBuilt);
  struct Case {
    std::vector<std::string> hosts;  // the Host fields, in order
    const char* target;
    int status;
  };
  // The name may be in any case, but the port must match exactly: no port, 80 and 478210 are all
  // refused. A second Host field spoils a correct first one. With an absolute target, the
  // authority in the target decides and Host is overruled, in both directions, as the last two
  // rows show.
  const Case cases[] = {
      {{"127.0.0.1:47821"}, "/", 200},
      {{"localhost:47821"}, "/", 200},
      {{"LocalHost:47821"}, "/__zv_desktop.json", 200},
      {{"attacker.example:47821"}, "/", 421},
      {{"attacker.example:47821"}, "/__zv_desktop.json", 421},
      {{"127.0.0.1"}, "/", 421},
      {{"127.0.0.1:80"}, "/", 421},
      {{"127.0.0.1:478210"}, "/", 421},
      {{"127.0.0.2:47821"}, "/", 421},
      {{"localhost.:47821"}, "/", 421},
      {{""}, "/", 421},
      {{}, "/", 421},
      {{"127.0.0.1:47821", "attacker.example:47821"}, "/", 421},
      {{"attacker.example:47821"}, "http://127.0.0.1:47821/assets/app.js", 200},
      {{"127.0.0.1:47821"}, "http://attacker.example:47821/assets/app.js", 421},
  };
  for (const auto& c : cases) {
    // Built without get(), which would add a valid Host field and so hide the missing, repeated
    // and foreign ones.
    Request request;
    request.method = "GET";
    request.target = c.target;
    for (const auto& host : c.hosts) request.headers.add("Host", host);
    const auto response = server->ServeHTTP(request);
    // front() on an empty vector is undefined, hence the separate label for the row without Host.
    const std::string name =
        (c.hosts.empty() ? std::string("none") : c.hosts.front()) + " " + c.target;
    EXPECT_EQ(response.status, c.status) << name;
    EXPECT_EQ(response.headers.get("X-Frame-Options"), "DENY") << name;
    if (c.status == 421) {
      EXPECT_EQ(response.bodyText(), "Misdirected Request\n") << name;
    }
    // The same request is sent again as HEAD: the status must not change, and even the 421 text
    // must be dropped.
    request.method = "HEAD";
    const auto head = server->ServeHTTP(request);
    EXPECT_EQ(head.status, c.status) << "HEAD " << name;
    EXPECT_TRUE(head.body.empty()) << "HEAD " << name;
  }
}

TEST(ServeHTTP, HeadOfTheNotFoundPageCarriesItsLength) {
  const auto server = Server::New(sampleTree(), "1.0", 47821, kBuilt);
  const Response response = server->ServeHTTP(get("/logo.png", "HEAD"));
  EXPECT_EQ(response.headers.get("Content-Length"), std::to_string(kNotFoundPage.size()));
}

TEST(ServeHTTP, FileHeadersFollowTheCachingAndTypeTables) {
  const auto server = Server::New(sampleTree(), "1.0", 47821, kBuilt);
  struct Case {
    const char* target;
    const char* type;
    const char* cache;
  };
  // The two sw.js rows show that location counts as well as name: at the root it must not be
  // stored, under assets/ it is immutable like its neighbours.
  const Case cases[] = {
      {"/assets/app.js", "application/javascript; charset=utf-8",
       "public, max-age=31536000, immutable"},
      {"/assets/sub/sw.js", "application/javascript; charset=utf-8",
       "public, max-age=31536000, immutable"},
      {"/sw.js", "application/javascript; charset=utf-8", "no-store, no-cache, must-revalidate"},
      {"/manifest.webmanifest", "application/manifest+json; charset=utf-8",
       "no-store, no-cache, must-revalidate"},
      {"/icons/icon.png", "image/png", "no-cache"},
      {"/map/tiles.pmtiles", "application/vnd.pmtiles", "no-cache"},
      {"/data.xml", "text/xml; charset=utf-8", "no-cache"},
  };
  for (const auto& c : cases) {
    const Response response = server->ServeHTTP(get(c.target));
    EXPECT_EQ(response.status, 200) << c.target;
    EXPECT_EQ(response.headers.get("Content-Type"), c.type) << c.target;
    EXPECT_EQ(response.headers.get("Cache-Control"), c.cache) << c.target;
    EXPECT_EQ(response.headers.get("Accept-Ranges"), "bytes") << c.target;
    EXPECT_EQ(response.headers.get("Last-Modified"), "Fri, 18 Dec 2026 12:34:56 GMT");
  }
}

TEST(ServeHTTP, TileRangeOfTheArchive) {
  const auto server = Server::New(sampleTree(), "1.0", 47821, kBuilt);
  Request request = get("/map/tiles.pmtiles");
  // Both ends of a byte range are inclusive, so 0-3 is four bytes, "0123", out of the ten in the
  // file.
  request.headers.add("Range", "bytes=0-3");
  const Response response = server->ServeHTTP(request);
  EXPECT_EQ(response.status, 206);
  EXPECT_EQ(response.bodyText(), "0123");
  EXPECT_EQ(response.headers.get("Content-Range"), "bytes 0-3/10");
}

TEST(ServeHTTP, NotFoundPageFallsBackToTheBuiltInOne) {
  // An empty 404.html counts as unusable, the same as having no tree at all.
  const auto withEmpty = Server::New(sampleTree(""), "1.0", 47821, kBuilt);
  EXPECT_EQ(withEmpty->ServeHTTP(get("/x.png")).bodyText(), kBuiltInNotFoundPage);
  const auto withoutTree = Server::New(std::nullopt, "1.0", 47821, kBuilt);
  const Response missing = withoutTree->ServeHTTP(get("/"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.bodyText(), kBuiltInNotFoundPage);
  // The record needs no tree.
  EXPECT_EQ(withoutTree->ServeHTTP(get("/__zv_desktop.json")).status, 200);
}

TEST(ServeHTTP, RecordFollowsVersionAndPort) {
  // A blank version falls back to "1.0" in the record.
  const auto server = Server::New(std::nullopt, "  ", 47821, kBuilt);
  // The port is changed after construction, and both the host check and the record must follow it.
  server->SetPort(5);
  EXPECT_EQ(server->ServeHTTP(get("/__zv_desktop.json", "GET", 5)).bodyText(),
            R"({"desktop":true,"version":"1.0","port":5})");
  const auto quoted = Server::New(std::nullopt, "2\"b", 47821, kBuilt);
  EXPECT_EQ(quoted->ServeHTTP(get("/__zv_desktop.json")).bodyText(),
            R"({"desktop":true,"version":"2\"b","port":47821})");
  // The byte 0xff is not valid UTF-8, so no JSON record can be made from it. Construction still
  // succeeds; the failure appears as a 500 when the record is requested.
  const auto broken = Server::New(std::nullopt, "\xff", 47821, kBuilt);
  const Response failure = broken->ServeHTTP(get("/__zv_desktop.json"));
  EXPECT_EQ(failure.status, 500);
  EXPECT_EQ(failure.bodyText(), "Internal Server Error\n");
}

TEST(ServeHTTP, ZeroBuildTimeMeansNow) {
  const auto server = Server::New(sampleTree(), "1.0", 47821, 0);
  const auto lastModified = server->ServeHTTP(get("/sw.js")).headers.get("Last-Modified");
  // Needed beside the next check, which a missing header would pass.
  EXPECT_FALSE(lastModified.empty());
  EXPECT_NE(lastModified, "Thu, 01 Jan 1970 00:00:00 GMT");
}

}  // namespace
}  // namespace zelvora::server
