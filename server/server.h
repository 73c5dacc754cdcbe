#pragma once

// The local asset server: the one handler behind the loopback listener. It serves the
// embedded client to the application window and nothing else.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "server/file_tree.h"
#include "server/http_date.h"
#include "server/http_types.h"

namespace zelvora::server {

// Body of every not-found response when the tree has no usable "404.html".
extern const std::string_view kBuiltInNotFoundPage;

inline constexpr std::string_view kDesktopInfoPath = "/__zv_desktop.json";

// An empty response with the security headers every answer carries, errors included.
Response withSecurityHeaders();

class Server {
 public:
  // `webFS` may be absent; a zero build time stands for "now".
  static std::unique_ptr<Server> New(std::optional<FileTree> webFS, std::string_view appVersion,
                                     std::int32_t port, UnixSeconds buildTime);

  // Answers one request; safe to call from many threads at once.
  Response ServeHTTP(const Request& request) const;

  std::int32_t Port() const { return port_.load(); }
  void SetPort(std::int32_t port) { port_.store(port); }

 private:
  Server() = default;

  Response serveDesktopInfo(const Request& request) const;
  // Writes the named file into `response`; false (and nothing written) when the tree
  // cannot serve it.
  bool serveEmbeddedFile(const Request& request, std::string_view name, Response& response) const;
  void serve404(const Request& request, Response& response) const;

  std::optional<FileTree> webFS_;
  std::string appVersion_;
  std::atomic<std::int32_t> port_{0};
  UnixSeconds buildTime_ = 0;
  std::string notFound_;
};

}  // namespace zelvora::server
