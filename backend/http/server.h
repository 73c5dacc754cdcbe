#pragma once

// The HTTP/1.1 server of the stand-in, on the shared connection layer
// (common/http/server.h): one network thread reads requests and writes answers; handlers
// run on the worker pool. It listens on the loopback interface only, with limits on
// header and body sizes, read, answer and idle time and open connections (in all and per
// client address), and drains on stop.

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/http/message.h"
#include "backend/http/worker_pool.h"
#include "common/http/message.h"
#include "common/result.h"

namespace zelvora::backend::http {

struct ServerLimits {
  std::size_t maxHeaderBytes = std::size_t{64} << 10;  // long id lists travel in query strings
  std::size_t maxBodyBytes = std::size_t{4} << 20;
  // Both from a request's first byte (a connection's first: from the accept), however
  // slowly the bytes come.
  std::chrono::milliseconds headerTimeout{10'000};
  std::chrono::milliseconds readTimeout{30'000};
  std::chrono::milliseconds idleTimeout{75'000};
  // Longer than any held-back sign-in; a connection whose answer takes longer is closed.
  std::chrono::milliseconds answerTimeout{60'000};
  std::size_t maxConnections = 512;
  // Well below the cap, so that clients at other addresses always find a place.
  std::size_t maxConnectionsPerAddress = 128;
  // How long a stop lets the requests in progress finish.
  std::chrono::milliseconds shutdownDeadline{5'000};
};

// Takes over a connection whose request asks to upgrade to a WebSocket; `admit` may refuse
// it first with an answer of its own (no key, a foreign page, too many sockets).
struct WebSocketAcceptor {
  std::function<std::optional<Response>(const zelvora::http::Request&, const std::string& peer)>
      admit;
  std::function<void(boost::asio::ip::tcp::socket, zelvora::http::Request)> accept;
};

class HttpServer {
 public:
  HttpServer(Handler handler, WorkerPool& workers, ServerLimits limits = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:port (0 picks a free port) and answers the bound port.
  Result<std::uint16_t> listen(std::uint16_t port);
  // Serves on the calling thread until stop() or SIGINT/SIGTERM has drained the
  // connections; fails when accepting fails for good (and drains then too).
  Result<Ok> run();
  // Stops accepting, closes idle connections and lets requests in progress finish, until
  // the shutdown deadline; from any thread.
  void stop();
  // Upgrade requests for `path` go to the acceptor; call before run().
  void acceptWebSockets(std::string path, WebSocketAcceptor acceptor);

  struct State;  // shared with the connections, defined in server.cpp

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zelvora::backend::http
