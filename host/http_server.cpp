#include "host/http_server.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/http_date.h"
#include "server/server.h"

namespace zelvora::host {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using asio::ip::tcp;

// A response body made of the pieces the asset server planned; the views point into the
// embedded tree, so nothing is copied on the way out.
struct PiecesBody {
  using value_type = std::vector<server::BodyPiece>;

  static std::uint64_t size(const value_type& body) {
    std::uint64_t total = 0;
    for (const auto& piece : body) total += server::pieceBytes(piece).size();
    return total;
  }

  class writer {
   public:
    using const_buffers_type = std::vector<asio::const_buffer>;

    template <bool isRequest, class Fields>
    writer(const http::header<isRequest, Fields>& /*header*/, const value_type& body)
        : body_(body) {}

    void init(beast::error_code& ec) { ec = {}; }

    boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code& ec) {
      ec = {};
      if (done_) return boost::none;
      done_ = true;
      const_buffers_type buffers;
      buffers.reserve(body_.size());
      for (const auto& piece : body_) {
        const auto bytes = server::pieceBytes(piece);
        if (!bytes.empty()) buffers.emplace_back(bytes.data(), bytes.size());
      }
      if (buffers.empty()) return boost::none;
      return std::make_pair(std::move(buffers), false);
    }

   private:
    const value_type& body_;
    bool done_ = false;
  };
};

using OutgoingResponse = http::response<PiecesBody>;

constexpr std::chrono::milliseconds kLingerTime{500};
constexpr std::size_t kLingerBytes = std::size_t{256} * 1024;

bool isTemporaryAcceptError(const boost::system::error_code& error) {
  return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
         error == asio::error::no_memory || error == asio::error::connection_aborted ||
         error == asio::error::connection_reset || error == asio::error::try_again ||
         error == asio::error::interrupted;
}

}  // namespace

class Connection;

// The live connections, so that shutdown can close the idle ones and wait for the rest.
class ConnectionRegistry {
 public:
  void add(Connection* connection, const std::shared_ptr<Connection>& owner) {
    std::lock_guard lock(mu_);
    live_[connection] = owner;
  }

  void remove(Connection* connection) {
    {
      std::lock_guard lock(mu_);
      live_.erase(connection);
    }
    emptied_.notify_all();
  }

  bool closing() const {
    std::lock_guard lock(mu_);
    return closing_;
  }

  std::vector<std::shared_ptr<Connection>> beginClosing() {
    std::lock_guard lock(mu_);
    closing_ = true;
    return snapshotLocked();
  }

  std::vector<std::shared_ptr<Connection>> snapshot() {
    std::lock_guard lock(mu_);
    return snapshotLocked();
  }

  void waitUntilEmpty(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mu_);
    emptied_.wait_until(lock, deadline, [this] { return live_.empty(); });
  }

 private:
  std::vector<std::shared_ptr<Connection>> snapshotLocked() const {
    std::vector<std::shared_ptr<Connection>> connections;
    for (const auto& [raw, weak] : live_) {
      if (auto connection = weak.lock()) connections.push_back(std::move(connection));
    }
    return connections;
  }

  mutable std::mutex mu_;
  std::condition_variable emptied_;
  std::unordered_map<Connection*, std::weak_ptr<Connection>> live_;
  bool closing_ = false;
};

// One connection's task: read a request's headers, answer, and wait for the next one
// while the client keeps the connection alive. Every step runs on the connection's strand.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, const RequestHandler& handler, const HttpServerSettings& settings,
             std::shared_ptr<ConnectionRegistry> registry)
      : stream_(std::move(socket)),
        handler_(handler),
        settings_(settings),
        registry_(std::move(registry)) {}

  ~Connection() { registry_->remove(this); }

  void start() {
    registry_->add(this, shared_from_this());
    waitForRequest(true);
  }

  // Shutdown: an idle connection closes now, a busy one after its response.
  void closeIfIdle() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      if (self->idle_) self->close();
    });
  }

  void closeNow() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->close(); });
  }

  // Only once no thread runs the connection's handlers any more.
  void closeStopped() { close(); }

 private:
  void waitForRequest(bool first) {
    idle_ = true;
    if (registry_->closing()) return close();
    if (buffer_.size() > 0) return readHeader(true);
    // The first request's header time starts at once; later ones wait idle first.
    stream_.expires_after(first ? settings_.headerReadTimeout : settings_.idleTimeout);
    stream_.async_read_some(
        buffer_.prepare(4096),
        [self = shared_from_this(), first](const beast::error_code& error, std::size_t bytes) {
          if (error) return self->close();
          self->buffer_.commit(bytes);
          self->readHeader(!first);
        });
  }

  void readHeader(bool restartTimer) {
    idle_ = false;
    if (restartTimer) stream_.expires_after(settings_.headerReadTimeout);
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(settings_.maxHeaderBytes));
    http::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](const beast::error_code& error, std::size_t /*bytes*/) {
          self->onHeader(error);
        });
  }

  void onHeader(const beast::error_code& error) {
    if (error == http::error::header_limit) {
      return sendPlain(http::status::request_header_fields_too_large,
                       "431 Request Header Fields Too Large");
    }
    if (error == beast::error::timeout || error == http::error::end_of_stream ||
        error == http::error::partial_message || error == asio::error::eof ||
        error == asio::error::operation_aborted || error == asio::error::connection_reset) {
      return close();
    }
    if (error) return sendPlain(http::status::bad_request, "400 Bad Request");

    const auto& message = parser_->get();
    server::Request request;
    request.method = std::string(message.method_string());
    request.target = std::string(message.target());
    for (const auto& field : message) {
      request.headers.add(std::string(field.name_string()), std::string(field.value()));
    }
    // A request body is never read; the connection closes after the answer instead.
    const bool hasBody = parser_->chunked() || parser_->content_length().value_or(0) > 0;
    keepAlive_ = message.keep_alive() && !hasBody;
    const unsigned version = message.version() >= 11 ? 11 : 10;
    parser_.reset();

    server::Response planned = handler_(request);
    // A request that was answered during shutdown is the connection's last.
    if (registry_->closing()) keepAlive_ = false;
    response_.emplace();
    response_->version(version);
    response_->result(static_cast<unsigned>(planned.status));
    for (auto& [name, value] : planned.headers.fields()) response_->insert(name, value);
    response_->body() = std::move(planned.body);
    write();
  }

  // Answers a request that never reached the handler, then closes.
  void sendPlain(http::status status, std::string_view text) {
    keepAlive_ = false;
    parser_.reset();
    response_.emplace();
    response_->version(11);
    response_->result(status);
    const server::Response secured = server::withSecurityHeaders();
    for (const auto& [name, value] : secured.headers.fields()) response_->insert(name, value);
    response_->set(http::field::content_type, "text/plain; charset=utf-8");
    response_->set(http::field::content_length, std::to_string(text.size()));
    response_->body().emplace_back(text);
    write();
  }

  void write() {
    idle_ = false;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    response_->set(
        http::field::date,
        server::formatHttpDate(std::chrono::duration_cast<std::chrono::seconds>(now).count()));
    response_->keep_alive(keepAlive_);
    stream_.expires_never();
    http::async_write(stream_, *response_,
                      [self = shared_from_this()](const beast::error_code& error, std::size_t) {
                        self->response_.reset();
                        if (error) return self->close();
                        if (!self->keepAlive_) return self->lingeringClose();
                        self->waitForRequest(false);
                      });
  }

  // Closes the sending side and drains what the client still sends for a moment, so
  // that unread input does not make the system reset the connection under the answer.
  void lingeringClose() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kLingerTime);
    drain();
  }

  void drain() {
    stream_.async_read_some(
        asio::buffer(scratch_),
        [self = shared_from_this()](const beast::error_code& error, std::size_t bytes) {
          self->drained_ += bytes;
          if (error || self->drained_ >= kLingerBytes) return self->close();
          self->drain();
        });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  std::optional<OutgoingResponse> response_;
  const RequestHandler& handler_;
  const HttpServerSettings& settings_;
  std::shared_ptr<ConnectionRegistry> registry_;
  bool idle_ = true;
  bool keepAlive_ = false;
  std::array<char, 4096> scratch_{};
  std::size_t drained_ = 0;
};

struct HttpServer::State {
  explicit State(asio::io_context& io, tcp::acceptor listener)
      : acceptor(std::move(listener)),
        acceptStrand(asio::make_strand(io)),
        retryTimer(acceptStrand),
        work(io.get_executor()) {}

  tcp::acceptor acceptor;
  asio::strand<asio::io_context::executor_type> acceptStrand;
  asio::steady_timer retryTimer;
  std::chrono::milliseconds retryDelay{0};
  asio::executor_work_guard<asio::io_context::executor_type> work;
  std::vector<std::thread> threads;
  bool shutDown = false;

  std::mutex mu;
  std::condition_variable endedCv;
  bool ended = false;
  boost::system::error_code failure;
};

HttpServer::HttpServer(asio::io_context& io, RequestHandler handler, HttpServerSettings settings)
    : io_(io),
      handler_(std::move(handler)),
      settings_(settings),
      registry_(std::make_shared<ConnectionRegistry>()) {}

HttpServer::~HttpServer() {
  if (state_) Shutdown(std::chrono::milliseconds(0));
}

void HttpServer::Start(tcp::acceptor acceptor) {
  state_ = std::make_unique<State>(io_, std::move(acceptor));
  asio::post(state_->acceptStrand, [this] { accept(); });
  for (unsigned i = 0; i < std::max(1U, settings_.threads); ++i) {
    state_->threads.emplace_back([this] { io_.run(); });
  }
}

Result<Ok> HttpServer::Wait() {
  std::unique_lock lock(state_->mu);
  state_->endedCv.wait(lock, [this] { return state_->ended; });
  if (state_->failure) return Error{"accept tcp 127.0.0.1: " + state_->failure.message()};
  return Ok{};
}

void HttpServer::accept() {
  state_->acceptor.async_accept(
      asio::make_strand(io_),
      asio::bind_executor(state_->acceptStrand, [this](const boost::system::error_code& error,
                                                       tcp::socket socket) {
        if (error == asio::error::operation_aborted || !state_->acceptor.is_open()) return;
        if (error) {
          if (isTemporaryAcceptError(error)) return retryAcceptLater();
          return endServing(error);
        }
        state_->retryDelay = std::chrono::milliseconds(0);
        std::make_shared<Connection>(std::move(socket), handler_, settings_, registry_)->start();
        accept();
      }));
}

// Running out of descriptors or memory passes; wait a little longer each time.
void HttpServer::retryAcceptLater() {
  using std::chrono::milliseconds;
  state_->retryDelay =
      std::min(milliseconds(1000), std::max(milliseconds(5), state_->retryDelay * 2));
  state_->retryTimer.expires_after(state_->retryDelay);
  state_->retryTimer.async_wait([this](const boost::system::error_code& error) {
    if (!error && state_->acceptor.is_open()) accept();
  });
}

void HttpServer::endServing(boost::system::error_code failure) {
  {
    std::lock_guard lock(state_->mu);
    if (state_->ended) return;
    state_->ended = true;
    state_->failure = failure;
  }
  state_->endedCv.notify_all();
}

void HttpServer::Shutdown(std::chrono::milliseconds deadline) {
  if (!state_ || state_->shutDown) return;
  state_->shutDown = true;
  const auto until = std::chrono::steady_clock::now() + deadline;
  asio::post(state_->acceptStrand, [this] {
    boost::system::error_code ignored;
    state_->acceptor.close(ignored);
    state_->retryTimer.cancel();
  });
  for (const auto& connection : registry_->beginClosing()) connection->closeIfIdle();
  registry_->waitUntilEmpty(until);
  for (const auto& connection : registry_->snapshot()) connection->closeNow();

  state_->work.reset();
  io_.stop();
  for (auto& thread : state_->threads) thread.join();
  state_->threads.clear();
  // A connection whose handler still held a thread at the deadline was not closed by the
  // posted close; with every thread gone it can be closed from here.
  for (const auto& connection : registry_->snapshot()) connection->closeStopped();
  endServing({});
}

}  // namespace zelvora::host
