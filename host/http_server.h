#pragma once

// The HTTP/1.1 server behind the loopback listener, on the shared connection layer
// (common/http/server.h): a time limit on reading request headers and on idle keep-alive,
// a cap on the header block, no overall read or write limit, request bodies left unread,
// and a graceful shutdown. The asset server's handler runs synchronously on the server's
// own threads.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "common/result.h"
#include "server/http_types.h"

namespace zelvora::host {

struct HttpServerSettings {
  std::chrono::milliseconds headerReadTimeout{10'000};
  std::chrono::milliseconds idleTimeout{90'000};
  std::size_t maxHeaderBytes = 16384;
  unsigned threads = 2;
};

using RequestHandler = std::function<server::Response(const server::Request&)>;

class HttpServer {
 public:
  HttpServer(boost::asio::io_context& io, RequestHandler handler, HttpServerSettings settings);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Serves the listener on the server's own threads.
  void Start(boost::asio::ip::tcp::acceptor acceptor);

  // Blocks until serving ends: ok after Shutdown, the error when accepting failed for good.
  // Only after Start.
  Result<Ok> Wait();

  // Stops accepting, closes idle connections and waits for active requests to finish,
  // at most until the deadline; then closes whatever is left and ends Serve.
  void Shutdown(std::chrono::milliseconds deadline);

 private:
  struct State;
  void endServing(boost::system::error_code failure);

  boost::asio::io_context& io_;
  RequestHandler handler_;
  HttpServerSettings settings_;
  std::unique_ptr<State> state_;
};

}  // namespace zelvora::host
