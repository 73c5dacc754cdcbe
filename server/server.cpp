/*
 * Plans the answer to each asset request from an in-memory tree. ServeHTTP filters in a fixed
 * order: authority, method, the decoded path's form, the desktop record, blocked paths, then
 * files. A name that finds no file may fall back to the client page, and the rest end in serve404.
 * New prepares the state the const handlers share: tree, version, build time, port and not-found
 * page. Response bodies may view the server's own memory, so the server has to outlive them.
 */
#include "server/server.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

#include "server/cache_policy.h"
#include "server/content_responder.h"
#include "server/content_type.h"
#include "server/desktop_meta.h"
#include "server/path_policy.h"

namespace zelvora::server {

// Used when the tree is absent or has no usable 404.html.
const std::string_view kBuiltInNotFoundPage =
    "<!doctype html>\n"
    "<html lang=\"ar\" dir=\"rtl\">\n"
    "<head><meta charset=\"utf-8\" /><title>الصفحة غير موجودة — Zelvora</title></head>\n"
    "<body><h1>الصفحة غير موجودة</h1><p><a href=\"/\">العودة إلى Zelvora</a></p></body>\n"
    "</html>";

namespace {

UnixSeconds nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string_view trimSpace(std::string_view text) {
  const auto isSpace = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
  };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string randomBoundary() {
  // One generator per thread, so concurrent requests need no lock; the seed is drawn once for each
  // thread.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string boundary(32, '0');
  for (auto& c : boundary) c = kDigits[generator() % 16];
  return boundary;
}

// Replaces whatever type, length and body the response had. The length counts the added newline:
// "Misdirected Request" gives 20.
void plainError(Response& response, int status, std::string_view text) {
  response.status = status;
  response.headers.set("Content-Type", "text/plain; charset=utf-8");
  response.headers.set("X-Content-Type-Options", "nosniff");
  std::string body = std::string(text) + "\n";
  response.headers.set("Content-Length", std::to_string(body.size()));
  response.body.assign(1, std::move(body));
}

std::string_view baseName(std::string_view name) {
  if (name.empty()) return ".";
  const auto slash = name.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return base.empty() ? "/" : base;
}

// The authority a request names: the one of an absolute-form target, else the Host field;
// nothing when there is none or more than one Host field.
std::optional<std::string_view> namedAuthority(const Request& request) {
  const std::string_view target = request.target;
  for (const std::string_view scheme : {"http://", "https://"}) {
    if (target.size() > scheme.size() &&
        equalsIgnoreCase(target.substr(0, scheme.size()), scheme)) {
      const auto rest = target.substr(scheme.size());
      return rest.substr(0, rest.find_first_of("/?#"));
    }
  }
  std::optional<std::string_view> host;
  for (const auto& [name, value] : request.headers.fields()) {
    if (!equalsIgnoreCase(name, "Host")) continue;
    // A second Host field makes the name ambiguous, even if both values are equal.
    if (host) return std::nullopt;
    host = value;
  }
  return host;
}

// Only the names the application window and the client use: the loopback address or
// "localhost", with this server's port. A page of another site whose name was rebound to
// 127.0.0.1 sends its own name, and is refused instead of reading what is served here.
bool isOwnAuthority(std::string_view authority, std::int32_t port) {
  const std::string suffix = std::string(":").append(std::to_string(port));
  // The <= also refuses a bare ":47821", which has a port but no host.
  if (authority.size() <= suffix.size() || !authority.ends_with(suffix)) return false;
  const auto host = authority.substr(0, authority.size() - suffix.size());
  return host == "127.0.0.1" || equalsIgnoreCase(host, "localhost");
}

bool hasExtension(std::string_view path) {
  const auto slash = path.rfind('/');
  // Searches from the last slash on, so a dot in a folder name does not count: "/v1.2/route" has
  // no extension.
  return path.find('.', slash == std::string_view::npos ? 0 : slash) != std::string_view::npos;
}

}  // namespace

Response withSecurityHeaders() {
  Response response;
  response.headers.set("X-Content-Type-Options", "nosniff");
  response.headers.set("X-Frame-Options", "DENY");
  response.headers.set("Referrer-Policy", "no-referrer");
  return response;
}

std::unique_ptr<Server> Server::New(std::optional<FileTree> webFS, std::string_view appVersion,
                                    std::int32_t port, UnixSeconds buildTime) {
  std::unique_ptr<Server> server(new Server());
  // Zero means no build time was given; the start time then serves for all files.
  server->buildTime_ = buildTime == 0 ? nowSeconds() : buildTime;
  const std::string_view version = trimSpace(appVersion);
  server->appVersion_ = version.empty() ? "1.0" : std::string(version);
  server->notFound_ = std::string(kBuiltInNotFoundPage);
  if (webFS) {
    // Has to run before webFS is moved into the server. An empty 404.html is passed over so that
    // the built-in page stays.
    const auto page = webFS->open("404.html");
    if (page && !page->isFolder && !page->data.empty()) server->notFound_ = std::string(page->data);
  }
  server->webFS_ = std::move(webFS);
  server->SetPort(port);
  return server;
}

Response Server::ServeHTTP(const Request& request) const {
  Response response = withSecurityHeaders();

  // Comes before every other check, so a request under a foreign name learns nothing about methods
  // or files here. A missing authority counts as foreign.
  if (const auto authority = namedAuthority(request);
      !authority || !isOwnAuthority(*authority, Port())) {
    plainError(response, 421, "Misdirected Request");
    // Only the body goes; Content-Length still tells the size a GET would get.
    if (request.method == "HEAD") response.body.clear();
    return response;
  }

  if (request.method != "GET" && request.method != "HEAD") {
    response.headers.set("Allow", "GET, HEAD");
    plainError(response, 405, "Method Not Allowed");
    return response;
  }

  const auto decoded = decodedTargetPath(request.target);
  // Runs on the decoded text, so "%5c", "%00" and "%2e%2e" are caught like their plain forms. The
  // \"..\" test must precede cleanPath, which would turn "/a/../index.html" into a servable path.
  if (!decoded || decoded->find('\\') != std::string::npos ||
      decoded->find('\0') != std::string::npos || hasDotDotSegment(*decoded)) {
    serve404(request, response);
    return response;
  }

  const std::string path = cleanPath("/" + *decoded);
  // Placed ahead of the tree check, so the record is available even without a tree.
  if (path == kDesktopInfoPath) return serveDesktopInfo(request);
  // The webFS_ test also protects serveEmbeddedFile, which uses the tree without checking it.
  if (isHardBlockedPath(path) || !webFS_) {
    serve404(request, response);
    return response;
  }
  if (path == "/") {
    if (!serveEmbeddedFile(request, "index.html", response)) serve404(request, response);
    return response;
  }
  // Tree names are relative, so the leading slash goes. The view borrows from path, which lives
  // until the return.
  const std::string_view name = std::string_view(path).substr(1);
  if (serveEmbeddedFile(request, name, response)) return response;
  // Lets the client page answer for its own routes: "/driver/route" gets index.html, while
  // "/driver/x.png" and "/map/none" get a 404, so a missing file is not answered with HTML.
  if (!isNoSpaFallbackPath(path) && !hasExtension(path) &&
      serveEmbeddedFile(request, "index.html", response)) {
    return response;
  }
  serve404(request, response);
  return response;
}

Response Server::serveDesktopInfo(const Request& request) const {
  Response response = withSecurityHeaders();
  std::string body;
  try {
    // The ordered variant writes the keys in the order they are assigned.
    nlohmann::ordered_json record;
    record["desktop"] = true;
    record["version"] = appVersion_;
    record["port"] = Port();
    // dump throws when a string is not valid UTF-8, which the version text could cause; the catch
    // turns that into a 500.
    body = record.dump();
  } catch (const nlohmann::json::exception&) {
    plainError(response, 500, "Internal Server Error");
    return response;
  }
  response.headers.set("Content-Type", "application/json; charset=utf-8");
  response.headers.set("Cache-Control", std::string(kNoStore));
  response.headers.set("Content-Length", std::to_string(body.size()));
  if (request.method != "HEAD") response.body.emplace_back(std::move(body));
  return response;
}

// Returns false before touching the response, so the caller can try another name or serve404 with
// the same object.
bool Server::serveEmbeddedFile(const Request& request, std::string_view name,
                               Response& response) const {
  const auto entry = webFS_->open(name);
  if (!entry || entry->isFolder) return false;

  // Only the client page is rewritten; every other file is sent from the tree itself.
  std::string page;
  Content content{baseName(name), buildTime_, entry->data, true};
  if (equalsIgnoreCase(name, "index.html")) {
    page = injectDesktopMetaTag(entry->data);
    // page is a local that dies on return, unlike the tree's bytes, so the flag must change along
    // with the view.
    content.bytes = page;
    content.bytesOutliveResponse = false;
  }

  // A name outside the explicit table leaves Content-Type unset at this point.
  if (const auto type = explicitContentType(name); !type.empty()) {
    response.headers.set("Content-Type", std::string(type));
  }
  response.headers.set("Cache-Control", std::string(cacheControlForPath(name)));
  response.headers.set("Accept-Ranges", "bytes");
  respondWithContent(request, content, randomBoundary(), response);
  return true;
}

// set and clear overwrite what earlier steps left, so this can end any path through ServeHTTP.
void Server::serve404(const Request& request, Response& response) const {
  response.status = 404;
  response.headers.set("Content-Type", "text/html; charset=utf-8");
  response.headers.set("Cache-Control", std::string(kNoStore));
  response.headers.set("Content-Length", std::to_string(notFound_.size()));
  response.body.clear();
  // The view avoids copying the page for each miss; it stays valid as long as the server and its
  // notFound_ do.
  if (request.method != "HEAD") response.body.emplace_back(std::string_view(notFound_));
}

}  // namespace zelvora::server
