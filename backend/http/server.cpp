/*
 * Connects the shared HTTP layer to the backend's handlers. A request is converted on the
 * connection's side and handled on a worker with a database; the reply is posted back to the
 * connection's executor. There it is sent, held back by a timer, or sent to a worker again for a
 * further step. Call listen() first, and acceptWebSockets() if it is wanted, then run(), which
 * blocks until stop(), a signal or an accept failure ends it.
 */
#include "backend/http/server.h"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cctype>
#include <exception>
#include <iostream>
#include <optional>

#include "backend/core/fault.h"
#include "common/http/server.h"

namespace zelvora::backend::http {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
namespace wire = zelvora::http;
using asio::ip::tcp;

// Declaration order matters: io comes before the acceptor, signals and server that use it, so it
// is built first and destroyed after them. The worker pool is held by reference and must outlive
// the server.
struct HttpServer::State {
  State(Handler h, WorkerPool& w, ServerLimits l)
      : handler(std::move(h)), workers(w), limits(l), acceptor(io), signals(io, SIGINT, SIGTERM) {}

  asio::io_context io;
  Handler handler;
  WorkerPool& workers;
  ServerLimits limits;
  tcp::acceptor acceptor;
  asio::signal_set signals;
  std::string webSocketPath;
  WebSocketAcceptor webSocketAcceptor;
  std::optional<wire::Server> server;  // made by run(), once the upgrade path is known
};

namespace {

// A refused upload may still be on its way; it is read away before the close.
constexpr std::chrono::milliseconds kLingerTime{1000};
// 16 shifted left by 20 is 16,777,216 bytes, or 16 MiB.
constexpr std::size_t kLingerBytes = std::size_t{16} << 20;

wire::Limits layerLimits(const ServerLimits& limits) {
  wire::Limits layer;
  layer.maxHeaderBytes = limits.maxHeaderBytes;
  layer.maxBodyBytes = limits.maxBodyBytes;
  layer.headerTimeout = limits.headerTimeout;
  layer.readTimeout = limits.readTimeout;
  layer.idleTimeout = limits.idleTimeout;
  layer.answerTimeout = limits.answerTimeout;
  layer.writeTimeout = limits.readTimeout;  // a client that reads nothing lets go of its place
  layer.lingerTime = kLingerTime;
  layer.lingerBytes = kLingerBytes;
  layer.maxConnections = limits.maxConnections;
  layer.maxConnectionsPerAddress = limits.maxConnectionsPerAddress;
  return layer;
}

Request requestOf(const wire::Request& message, const asio::ip::address& peer) {
  Request request;
  request.peer = peer.to_string();
  request.method = std::string(message.method_string());
  const std::string target(message.target());
  const auto question = target.find('?');
  request.path = target.substr(0, question);
  // For "/a?b=c" the path is "/a" and the query "b=c". Without a "?" the path is the whole target
  // and the query stays empty.
  if (question != std::string::npos) request.query = target.substr(question + 1);
  for (const auto& field : message) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Repeated fields stay separate entries here; Request::header joins them when they are read.
    request.headers.emplace_back(std::move(name), std::string(field.value()));
  }
  request.body = message.body();
  return request;
}

// An answer to HEAD keeps the length of the body it leaves out.
wire::Response wireResponse(Response response, bool head) {
  wire::Response message;
  message.result(static_cast<unsigned>(response.status));
  for (auto& [name, value] : response.headers) message.set(name, value);
  // The length is taken before the body is moved out below, and is set even when the body is left
  // out.
  message.content_length(response.body.size());
  if (!head && !response.body.empty()) message.body().emplace_back(std::move(response.body));
  return message;
}

wire::Response refusal(bhttp::status status) {
  const char* why = "Malformed HTTP request";
  if (status == bhttp::status::request_header_fields_too_large) {
    why = "Request header fields too large";
  } else if (status == bhttp::status::payload_too_large) {
    why = "Payload too large";
  }
  return wireResponse(jsonResponse(static_cast<int>(status), {{"message", why}}), false);
}

// Declared ahead because this function and proceed call each other.
void runOnWorker(HttpServer::State& state, wire::Responder responder, bool head,
                 std::function<Reply(store::Database&)> step);

// On the connection's strand: a held-back reply waits without holding a worker, and only
// while its client is there; when the client leaves, the reply and what it would have done
// next are dropped.
void proceed(HttpServer::State& state, wire::Responder responder, bool head, Reply reply) {
  if (reply.delay.count() > 0) {
    auto timer = std::make_shared<asio::steady_timer>(responder.executor(), reply.delay);
    // Cleared before the reply is stored in the timer's handler, so the second pass through
    // proceed goes on instead of waiting again.
    reply.delay = {};
    // The callback holds the timer weakly, so it does not keep it alive once the wait is over. The
    // wait handler below owns the timer until then.
    responder.whenAbandoned([weak = std::weak_ptr<asio::steady_timer>(timer)] {
      if (auto waiting = weak.lock()) waiting->cancel();
    });
    timer->async_wait([&state, timer, responder = std::move(responder), head,
                       reply = std::move(reply)](boost::system::error_code error) mutable {
      if (error) return;  // the responder goes, and its connection with it
      proceed(state, std::move(responder), head, std::move(reply));
    });
    return;
  }
  // When a reply has a next step, the response beside it is not sent; the client gets the response
  // of the last reply in the chain.
  if (reply.then) return runOnWorker(state, std::move(responder), head, std::move(reply.then));
  responder.send(wireResponse(std::move(reply.response), head));
}

void runOnWorker(HttpServer::State& state, wire::Responder responder, bool head,
                 std::function<Reply(store::Database&)> step) {
  state.workers.post([&state, responder = std::move(responder), head,
                      step = std::move(step)](store::Database& db) {
    Reply reply;
    // A std::exception from a step becomes a 500. Its text goes to the error log and not to the
    // client.
    try {
      reply = step(db);
    } catch (const std::exception& e) {
      std::cerr << "zelvora-backend: request failed: " << e.what() << "\n";
      reply = Reply(jsonResponse(500, {{"code", "PGRST000"}, {"message", "internal error"}}));
    }
    // Goes back to the connection's executor, since proceed uses the responder and its timer there
    // and not on a worker thread.
    asio::post(responder.executor(), [&state, responder, head, reply = std::move(reply)]() mutable {
      proceed(state, responder, head, std::move(reply));
    });
  });
}

wire::Service serviceOf(HttpServer::State& state) {
  wire::Service service;
  service.handle = [&state](const wire::Request& message, wire::Responder responder) {
    const bool head = message.method() == bhttp::verb::head;
    // Converted before the responder is moved away below, because it supplies the peer address.
    // The shared pointer lets copies of the step share one request, body included.
    auto request = std::make_shared<const Request>(requestOf(message, responder.peerAddress()));
    runOnWorker(state, std::move(responder), head,
                [request, &state](store::Database& db) { return state.handler(*request, db); });
  };
  service.refuse = refusal;
  // The path and the acceptor's functions are copied when run() builds the service, so
  // acceptWebSockets() has no effect on a server already running.
  service.upgradePath = state.webSocketPath;
  if (state.webSocketAcceptor.admit) {
    service.admitUpgrade = [&state](
                               const wire::Request& message,
                               const asio::ip::address& peer) -> std::optional<wire::Response> {
      auto refusal = state.webSocketAcceptor.admit(message, peer.to_string());
      // No refusal means that the upgrade may go ahead; otherwise the acceptor's response is sent
      // in its place.
      if (!refusal) return std::nullopt;
      return wireResponse(std::move(*refusal), false);
    };
  }
  service.upgrade = state.webSocketAcceptor.accept;
  return service;
}

}  // namespace

HttpServer::HttpServer(Handler handler, WorkerPool& workers, ServerLimits limits)
    : state_(std::make_unique<State>(std::move(handler), workers, limits)) {}

HttpServer::~HttpServer() = default;

// Binds to the loopback address alone. Each step runs if the ones before it succeeded, so the
// first error is the one reported. With port 0 the system picks a free port, and the return value
// is the port actually bound.
Result<std::uint16_t> HttpServer::listen(std::uint16_t port) {
  boost::system::error_code error;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  state_->acceptor.open(endpoint.protocol(), error);
  // Has to be set before bind to have an effect on it.
  if (!error) state_->acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) state_->acceptor.bind(endpoint, error);
  if (!error) state_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    return fault(Fault::Internal,
                 "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error.message());
  }
  return state_->acceptor.local_endpoint().port();
}

Result<Ok> HttpServer::run() {
  State& state = *state_;
  // The server is built here and not in the constructor, so that it takes in the upgrade path set
  // meanwhile.
  state.server.emplace(state.io, layerLimits(state.limits), serviceOf(state));
  std::optional<boost::system::error_code> failure;
  // The acceptor is moved into the server, so run() cannot be repeated on the same listen(). The
  // callback may refer to the local failure because io.run() below keeps this frame alive while
  // handlers run.
  state.server->start(std::move(state.acceptor), [this, &failure](boost::system::error_code error) {
    failure = error;
    stop();
  });
  state.signals.async_wait([this](boost::system::error_code error, int) {
    // A cancelled wait arrives with an error and must not start a shutdown.
    if (!error) stop();
  });
  state.io.run();
  // Done after io.run() has returned, when this thread is no longer running handlers.
  state.server->closeStopped();
  if (failure) {
    return fault(Fault::Internal, "cannot accept on 127.0.0.1: " + failure->message());
  }
  return Ok{};
}

void HttpServer::acceptWebSockets(std::string path, WebSocketAcceptor acceptor) {
  state_->webSocketPath = std::move(path);
  state_->webSocketAcceptor = std::move(acceptor);
}

void HttpServer::stop() {
  // Posted, so that a stop before run() drains once the server exists.
  asio::post(state_->io, [state = state_.get()] {
    // The drain callback stops io, which makes io.run() return and lets run() finish.
    state->server->drain(state->limits.shutdownDeadline, [state] { state->io.stop(); });
  });
}

}  // namespace zelvora::backend::http
