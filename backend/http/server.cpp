#include "backend/http/server.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <cctype>
#include <exception>
#include <iostream>
#include <optional>

#include "backend/core/fault.h"

namespace zelvora::backend::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using asio::ip::tcp;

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
  // Shared with the connections, which may outlive the rest of the state at shutdown.
  std::shared_ptr<std::atomic<std::size_t>> connections =
      std::make_shared<std::atomic<std::size_t>>(0);
};

namespace {

Request requestOf(const bhttp::request<bhttp::string_body>& message) {
  Request request;
  request.method = std::string(message.method_string());
  const std::string target(message.target());
  const auto question = target.find('?');
  request.path = target.substr(0, question);
  if (question != std::string::npos) request.query = target.substr(question + 1);
  for (const auto& field : message) {
    std::string name(field.name_string());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    request.headers.emplace_back(std::move(name), std::string(field.value()));
  }
  request.body = message.body();
  return request;
}

constexpr std::chrono::milliseconds kLingerTime{1000};
constexpr std::size_t kLingerBytes = std::size_t{16} << 20;

Response plainJson(int status, std::string_view message) {
  return jsonResponse(status, {{"message", message}});
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, HttpServer::State& state)
      : stream_(std::move(socket)),
        timer_(stream_.get_executor()),
        state_(state),
        count_(state.connections) {
    *count_ += 1;
  }
  ~Connection() { *count_ -= 1; }

  void start() { readRequest(true); }

 private:
  void readRequest(bool first) {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(state_.limits.maxHeaderBytes));
    parser_->body_limit(state_.limits.maxBodyBytes);
    stream_.expires_after(first ? state_.limits.readTimeout : state_.limits.idleTimeout);
    bhttp::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code error, std::size_t) { self->onRead(error); });
  }

  void onRead(beast::error_code error) {
    if (error == bhttp::error::end_of_stream || error == beast::error::timeout ||
        error == asio::error::operation_aborted || error == asio::error::connection_reset ||
        error == asio::error::eof) {
      return close();
    }
    if (error == bhttp::error::header_limit) return fail(431, "Request header fields too large");
    if (error == bhttp::error::body_limit) return fail(413, "Payload too large");
    if (error) return fail(400, "Malformed HTTP request");

    const auto& message = parser_->get();
    if (upgradesToWebSocket(message)) {
      stream_.expires_never();
      return state_.webSocketAcceptor(stream_.release_socket(), parser_->release());
    }
    keepAlive_ = message.keep_alive();
    head_ = message.method() == bhttp::verb::head;
    auto request = std::make_shared<Request>(requestOf(message));
    stream_.expires_never();
    runOnWorker([request, handler = &state_.handler](store::Database& db) {
      return (*handler)(*request, db);
    });
  }

  bool upgradesToWebSocket(const bhttp::request<bhttp::string_body>& message) const {
    if (!state_.webSocketAcceptor || !beast::websocket::is_upgrade(message)) return false;
    const std::string target(message.target());
    return target.substr(0, target.find('?')) == state_.webSocketPath;
  }

  void runOnWorker(std::function<Reply(store::Database&)> step) {
    state_.workers.post([self = shared_from_this(), step = std::move(step)](store::Database& db) {
      Reply reply;
      try {
        reply = step(db);
      } catch (const std::exception& e) {
        std::cerr << "zelvora-backend: request failed: " << e.what() << "\n";
        reply = Reply(jsonResponse(500, {{"code", "PGRST000"}, {"message", "internal error"}}));
      }
      asio::post(self->stream_.get_executor(),
                 [self, reply = std::move(reply)]() mutable { self->onReply(std::move(reply)); });
    });
  }

  void onReply(Reply reply) {
    if (reply.delay.count() <= 0) return proceed(std::move(reply));
    timer_.expires_after(reply.delay);
    timer_.async_wait(
        [self = shared_from_this(), reply = std::move(reply)](beast::error_code error) mutable {
          if (error) return self->close();
          self->proceed(std::move(reply));
        });
  }

  void proceed(Reply reply) {
    if (reply.then) return runOnWorker(std::move(reply.then));
    write(std::move(reply.response));
  }

  void write(Response response) {
    auto message = std::make_shared<bhttp::response<bhttp::string_body>>();
    message->version(11);
    message->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) message->set(name, value);
    message->keep_alive(keepAlive_);
    message->content_length(response.body.size());
    if (!head_) message->body() = std::move(response.body);
    stream_.expires_after(state_.limits.readTimeout);
    bhttp::async_write(stream_, *message,
                       [self = shared_from_this(), message](beast::error_code error, std::size_t) {
                         if (error) return self->close();
                         if (self->lingering_) return self->linger();
                         if (!self->keepAlive_) return self->close();
                         self->readRequest(false);
                       });
  }

  // An error answered before the request was read to its end: the client may still be
  // sending, and closing at once would reset the connection before it reads the answer.
  void fail(int status, std::string_view why) {
    keepAlive_ = false;
    head_ = false;
    lingering_ = true;
    write(plainJson(status, why));
  }

  void linger() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    discard();
  }

  void discard() {
    if (discarded_ >= kLingerBytes) return close();
    stream_.async_read_some(
        asio::buffer(scratch_),
        [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
          if (error) return self->close();
          self->discarded_ += bytes;
          self->discard();
        });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.close();
  }

  beast::tcp_stream stream_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  HttpServer::State& state_;
  std::shared_ptr<std::atomic<std::size_t>> count_;
  bool keepAlive_ = false;
  bool head_ = false;
  bool lingering_ = false;
  std::size_t discarded_ = 0;
  std::array<char, std::size_t{16} << 10> scratch_{};
};

void accept(HttpServer::State& state) {
  state.acceptor.async_accept([&state](beast::error_code error, tcp::socket socket) {
    if (error == asio::error::operation_aborted) return;
    if (!error) {
      if (state.connections->load() >= state.limits.maxConnections) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        std::make_shared<Connection>(std::move(socket), state)->start();
      }
    }
    accept(state);
  });
}

}  // namespace

HttpServer::HttpServer(Handler handler, WorkerPool& workers, ServerLimits limits)
    : state_(std::make_unique<State>(std::move(handler), workers, limits)) {}

HttpServer::~HttpServer() = default;

Result<std::uint16_t> HttpServer::listen(std::uint16_t port) {
  beast::error_code error;
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  state_->acceptor.open(endpoint.protocol(), error);
  if (!error) state_->acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (!error) state_->acceptor.bind(endpoint, error);
  if (!error) state_->acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    return fault(Fault::Internal,
                 "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + error.message());
  }
  return state_->acceptor.local_endpoint().port();
}

void HttpServer::run() {
  state_->signals.async_wait([this](beast::error_code error, int) {
    if (!error) stop();
  });
  accept(*state_);
  state_->io.run();
}

void HttpServer::acceptWebSockets(std::string path, WebSocketAcceptor acceptor) {
  state_->webSocketPath = std::move(path);
  state_->webSocketAcceptor = std::move(acceptor);
}

void HttpServer::stop() {
  asio::post(state_->io, [state = state_.get()] {
    beast::error_code ignored;
    state->acceptor.close(ignored);
    state->signals.cancel(ignored);
    state->io.stop();
  });
}

}  // namespace zelvora::backend::http
