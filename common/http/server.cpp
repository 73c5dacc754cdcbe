/*
 * Accepts connections and carries each one through its requests, answers and closing, on a strand
 * of its own. The accept loop runs on the core's strand and hands every admitted socket to a
 * Connection, which waits for a request, reads it, passes it to the service and writes what comes
 * back through a Responder. Server, connections and pending handlers share Core, whose mutex
 * guards the register of live connections that the caps count and a drain empties. A drain reports
 * when that register is empty or its deadline passes.
 */
#include "common/http/server.h"

#include <algorithm>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zelvora::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr std::size_t kLingerChunk = std::size_t{16} << 10;

bool isTemporaryAcceptError(const error_code& error) {
  return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
         error == asio::error::no_memory || error == asio::error::connection_aborted ||
         error == asio::error::connection_reset || error == asio::error::try_again ||
         error == asio::error::interrupted;
}

// The client went away or was too slow: nobody is left to read an answer.
bool endsWithoutAnswer(const error_code& error) {
  return error == beast::error::timeout || error == bhttp::error::end_of_stream ||
         error == bhttp::error::partial_message || error == asio::error::eof ||
         error == asio::error::operation_aborted || error == asio::error::connection_reset;
}

}  // namespace

struct Server::Core : std::enable_shared_from_this<Server::Core> {
  Core(asio::io_context& context, Limits l, Service s)
      : io(context),
        limits(l),
        service(std::move(s)),
        strand(asio::make_strand(context)),
        retryTimer(strand),
        deadlineTimer(strand) {}

  // The live connections, so that the caps can count them and a drain can close them.
  void add(Connection* connection, const std::shared_ptr<Connection>& owner,
           const asio::ip::address& peer) {
    const std::lock_guard lock(mu);
    if (live.emplace(connection, Live{owner, peer}).second) ++perAddress[peer];
  }

  // Whether one more connection from `peer` stays within both caps.
  bool hasRoomFor(const asio::ip::address& peer) const {
    const std::lock_guard lock(mu);
    if (limits.maxConnections > 0 && live.size() >= limits.maxConnections) return false;
    if (limits.maxConnectionsPerAddress == 0) return true;
    const auto found = perAddress.find(peer);
    // With a cap of 2, an address with two live connections gives 2 < 2 and is turned away; an
    // unknown address has none yet.
    return found == perAddress.end() || found->second < limits.maxConnectionsPerAddress;
  }

  bool isClosing() const {
    const std::lock_guard lock(mu);
    return closing;
  }

  // Also from a destructor, on any thread; a second call for one connection does nothing.
  void leave(Connection* connection) {
    std::function<void()> report;
    {
      const std::lock_guard lock(mu);
      if (const auto found = live.find(connection); found != live.end()) {
        const auto count = perAddress.find(found->second.peer);
        if (count != perAddress.end() && --count->second == 0) perAddress.erase(count);
        live.erase(found);
      }
      // Taking the callback under the lock makes the last connection to leave the one reporter; it
      // runs after the lock is released, because it may call back into code that takes mu, which
      // is not recursive.
      if (closing && live.empty()) report = std::exchange(drained, {});
    }
    if (report) reportDrained(report);
  }

  // None when a drain has begun before.
  std::optional<std::vector<std::shared_ptr<Connection>>> beginClosing(
      std::function<void()> whenDrained) {
    const std::lock_guard lock(mu);
    if (closing) return std::nullopt;
    closing = true;
    drained = std::move(whenDrained);
    return snapshotLocked();
  }

  std::vector<std::shared_ptr<Connection>> snapshot() const {
    const std::lock_guard lock(mu);
    return snapshotLocked();
  }

  // Covers a drain that starts with no live connection, when no leave() would follow to report it.
  // If the last connection leaves at the same time, whichever takes drained first reports and the
  // other finds it empty.
  void reportIfEmpty() {
    std::function<void()> report;
    {
      const std::lock_guard lock(mu);
      if (live.empty()) report = std::exchange(drained, {});
    }
    if (report) reportDrained(report);
  }

  // Empty once the drain has reported, or when none began.
  std::function<void()> takeDrained() {
    const std::lock_guard lock(mu);
    return std::exchange(drained, {});
  }

  bool drainReported() const {
    const std::lock_guard lock(mu);
    return !drained;
  }

  // The deadline need not hold the loop any longer.
  void reportDrained(const std::function<void()>& report) {
    // Cancelling is posted because the timer belongs to the strand and this may run on a
    // connection's thread. If drain() is just arming the timer, the cancel runs after it, since
    // both use that strand.
    asio::post(strand, [self = shared_from_this()] { self->deadlineTimer.cancel(); });
    report();
  }

  asio::io_context& io;
  const Limits limits;
  const Service service;

  // Accepting and the drain's deadline run here.
  asio::strand<asio::io_context::executor_type> strand;
  std::optional<tcp::acceptor> acceptor;
  asio::steady_timer retryTimer;
  std::chrono::milliseconds retryDelay{0};
  std::function<void(error_code)> failed;
  asio::steady_timer deadlineTimer;

 private:
  std::vector<std::shared_ptr<Connection>> snapshotLocked() const {
    std::vector<std::shared_ptr<Connection>> connections;
    connections.reserve(live.size());
    for (const auto& [raw, entry] : live) {
      if (auto connection = entry.owner.lock()) connections.push_back(std::move(connection));
    }
    return connections;
  }

  struct Live {
    std::weak_ptr<Connection> owner;
    asio::ip::address peer;
  };

  // Guards the four members below it. The acceptor, timers, retryDelay and failed have no lock and
  // rely on the strand, or on no thread running any more in closeStopped().
  mutable std::mutex mu;
  std::unordered_map<Connection*, Live> live;
  std::map<asio::ip::address, std::size_t> perAddress;
  bool closing = false;
  std::function<void()> drained;
};

// One connection's task: read a request, hand it to the service, write the answer, and
// wait for the next one while the client keeps the connection alive. While the service
// works on an answer the connection goes on reading, so that a client that leaves is
// noticed (and what it sends next is kept). Every step runs on the connection's strand.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, asio::ip::address peer, std::shared_ptr<Server::Core> core)
      : stream_(std::move(socket)),
        peer_(std::move(peer)),
        core_(std::move(core)),
        limits_(core_->limits),
        requestStart_(std::chrono::steady_clock::now()) {}

  ~Connection() { core_->leave(this); }

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Needs an owning shared_ptr already in place. Registering happens before the post, so that the
  // accept loop counts this connection when it checks the caps for the next one.
  void start() {
    core_->add(this, shared_from_this(), peer_);
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->waitForRequest(true); });
  }

  asio::any_io_executor executor() { return stream_.get_executor(); }
  const asio::ip::address& peer() const { return peer_; }

  // Drops a second answer, and one that comes after the connection closed, since awaiting_ is true
  // just from dispatch() to the first answer or the close. Must run on the strand, which
  // Responder::send sees to.
  void answer(Response response) {
    if (!awaiting_) return;
    awaiting_ = false;
    // A callback may hold a Responder, and with it this connection; clearing it here breaks that
    // cycle.
    abandoned_ = {};
    // The pending read still holds space in buffer_, and waitForRequest() would otherwise start a
    // second read beside it after the write.
    if (watching_) {
      // The watching read ends first; its handler sends the answer.
      held_.emplace(std::move(response));
      stream_.cancel();
      return;
    }
    write(std::move(response));
  }

  void whenAbandoned(std::function<void()> abandoned) {
    if (awaiting_) abandoned_ = std::move(abandoned);
  }

  // A drain: an idle connection closes now, a busy one after its answer.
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
    // Set before the check: a drain marks closing first and posts closeIfIdle() after, so a drain
    // missed here still finds the connection idle. One that began during the last write is caught
    // by the check.
    idle_ = true;
    if (core_->isClosing()) return close();
    if (buffer_.size() > 0) {
      requestStart_ = std::chrono::steady_clock::now();
      return readHeader();
    }
    // The first request's read time starts at once (from the accept); later ones may wait
    // idle first.
    if (first) {
      stream_.expires_at(requestStart_ + limits_.headerTimeout);
    } else {
      stream_.expires_after(limits_.idleTimeout);
    }
    stream_.async_read_some(
        buffer_.prepare(kReadChunk),
        [self = shared_from_this(), first](const error_code& error, std::size_t bytes) {
          if (error) return self->close();
          self->buffer_.commit(bytes);
          if (!first) self->requestStart_ = std::chrono::steady_clock::now();
          self->readHeader();
        });
  }

  void readHeader() {
    idle_ = false;
    stream_.expires_at(requestStart_ + limits_.headerTimeout);
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
    if (limits_.maxBodyBytes) {
      parser_->body_limit(*limits_.maxBodyBytes);
    } else {
      // Never read, so never too large. Not boost::none: Beast 1.74 ranks a declared
      // Content-Length above an absent limit and refuses it.
      parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    }
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](const error_code& error, std::size_t /*bytes*/) {
          if (error) return self->refuseOrClose(error);
          if (!self->limits_.maxBodyBytes || self->parser_->is_done()) return self->dispatch();
          // Absolute, from the same start as the header: with both limits at 10 s, a header that
          // took 4 s leaves 6 s for the body.
          self->stream_.expires_at(self->requestStart_ + self->limits_.readTimeout);
          bhttp::async_read(self->stream_, self->buffer_, *self->parser_,
                            [self](const error_code& bodyError, std::size_t /*bytes*/) {
                              if (bodyError) return self->refuseOrClose(bodyError);
                              self->dispatch();
                            });
        });
  }

  void refuseOrClose(const error_code& error) {
    if (error == bhttp::error::header_limit) {
      return refuse(bhttp::status::request_header_fields_too_large);
    }
    if (error == bhttp::error::body_limit) return refuse(bhttp::status::payload_too_large);
    if (endsWithoutAnswer(error)) return close();
    refuse(bhttp::status::bad_request);
  }

  void dispatch() {
    // Asked before release() and reset(), after which the parser can no longer tell. A chunked
    // body counts as unread whatever its size, because its length is not declared.
    const bool bodyLeftUnread =
        !limits_.maxBodyBytes && (parser_->chunked() || parser_->content_length().value_or(0) > 0);
    Request request = parser_->release();
    parser_.reset();
    // Lifts the read deadline, which would otherwise still apply to the watching read when
    // answerTimeout is zero.
    stream_.expires_never();
    version_ = request.version() >= 11 ? 11 : 10;
    if (upgrades(request)) {
      if (core_->service.admitUpgrade) {
        if (auto refusal = core_->service.admitUpgrade(request, peer_)) {
          keepAlive_ = false;
          awaiting_ = true;
          return answer(std::move(*refusal));
        }
      }
      // The connection ends here; the socket lives on with the service.
      core_->leave(this);
      return core_->service.upgrade(stream_.release_socket(), std::move(request));
    }
    // An unread body would be taken for the next request.
    keepAlive_ = request.keep_alive() && !bodyLeftUnread;
    // Set before the call, because handle may answer or call whenAbandoned() inside it.
    awaiting_ = true;
    core_->service.handle(std::move(request), Responder(shared_from_this()));
    // An answer sent inside handle runs at once on this strand and has already started its write;
    // only a request still open is watched.
    if (awaiting_) watch();
  }

  // Reads on while the answer is being made: an end of input means the client left, and
  // whatever it sends meanwhile waits in the buffer for its turn (up to a header's worth).
  void watch() {
    watching_ = true;
    if (limits_.answerTimeout.count() > 0) stream_.expires_after(limits_.answerTimeout);
    stream_.async_read_some(
        buffer_.prepare(kReadChunk),
        [self = shared_from_this()](const error_code& error, std::size_t bytes) {
          self->watching_ = false;
          self->buffer_.commit(bytes);
          // Looked at before the error: answer() cancelled this read, so an aborted result is
          // expected here and must not close the connection.
          if (self->held_) {
            Response response = std::move(*self->held_);
            self->held_.reset();
            return self->write(std::move(response));
          }
          if (!self->awaiting_) return;  // closed meanwhile
          if (error) return self->close();
          if (self->buffer_.size() < self->limits_.maxHeaderBytes) self->watch();
        });
  }

  // The target is compared up to the query, so "/ws?x=1" matches an upgradePath of "/ws". Without
  // an upgrade handler such a request goes to handle like the others.
  bool upgrades(const Request& request) const {
    if (!core_->service.upgrade || !beast::websocket::is_upgrade(request)) return false;
    const std::string_view target(request.target().data(), request.target().size());
    return target.substr(0, target.find('?')) == core_->service.upgradePath;
  }

  void refuse(bhttp::status status) {
    parser_.reset();
    keepAlive_ = false;
    version_ = 11;
    write(core_->service.refuse(status));
  }

  void write(Response response) {
    idle_ = false;
    // An answer given during a drain is the connection's last.
    if (core_->isClosing()) keepAlive_ = false;
    response_.emplace(std::move(response));
    // The version comes first: what keep_alive() writes depends on it, Connection: close for a
    // closing 1.1 answer and Connection: keep-alive for a persistent 1.0 one.
    response_->version(version_);
    response_->keep_alive(keepAlive_);
    if (limits_.writeTimeout.count() > 0) {
      stream_.expires_after(limits_.writeTimeout);
    } else {
      stream_.expires_never();
    }
    bhttp::async_write(stream_, *response_,
                       [self = shared_from_this()](const error_code& error, std::size_t) {
                         self->response_.reset();
                         if (error) return self->close();
                         if (!self->keepAlive_) return self->lingeringClose();
                         self->waitForRequest(false);
                       });
  }

  // Sends the end of the stream, then lets discard() read until the client closes, an error occurs
  // or a limit is reached. The deadline is set once here and not per read, so a client that keeps
  // sending cannot extend it.
  void lingeringClose() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(limits_.lingerTime);
    buffer_.clear();
    discard();
  }

  void discard() {
    stream_.async_read_some(
        buffer_.prepare(kLingerChunk),
        [self = shared_from_this()](const error_code& error, std::size_t bytes) {
          // Nothing is committed to buffer_, so each read reuses the same space and just the count
          // grows; at the default 256 KiB, sixteen full reads of 16 KiB end it.
          self->discarded_ += bytes;
          if (error || self->discarded_ >= self->limits_.lingerBytes) return self->close();
          self->discard();
        });
  }

  // May run more than once for one connection: socket errors are ignored, the abandoned callback
  // is taken out before it runs, and leave() acts once. awaiting_ falls before the callback, so an
  // answer sent from inside it is dropped; leave() comes last, so that it does not report a drain
  // as finished while the callback still runs.
  void close() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
    if (awaiting_) {
      awaiting_ = false;
      if (auto abandoned = std::exchange(abandoned_, {})) abandoned();
    }
    core_->leave(this);
  }

  beast::tcp_stream stream_;
  const asio::ip::address peer_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::optional<Response> response_;
  std::optional<Response> held_;  // an answer that waits for the watching read to end
  std::shared_ptr<Server::Core> core_;
  const Limits& limits_;
  std::chrono::steady_clock::time_point requestStart_;
  std::function<void()> abandoned_;
  bool idle_ = true;
  bool awaiting_ = false;
  bool watching_ = false;
  bool keepAlive_ = false;
  unsigned version_ = 11;
  std::size_t discarded_ = 0;
};

Responder::Responder(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}

void Responder::send(Response response) const {
  asio::dispatch(connection_->executor(),
                 [connection = connection_, response = std::move(response)]() mutable {
                   connection->answer(std::move(response));
                 });
}

asio::any_io_executor Responder::executor() const { return connection_->executor(); }

const asio::ip::address& Responder::peerAddress() const { return connection_->peer(); }

void Responder::whenAbandoned(std::function<void()> abandoned) const {
  connection_->whenAbandoned(std::move(abandoned));
}

namespace {

void accept(const std::shared_ptr<Server::Core>& core);

// Running out of descriptors or memory passes; wait a little longer each time.
void retryAcceptLater(const std::shared_ptr<Server::Core>& core) {
  using std::chrono::milliseconds;
  // From 0 the delays run 5, 10, 20 and so on to 640 ms, then stay at 1000; a successful accept
  // sets them back to 0.
  core->retryDelay = std::min(milliseconds(1000), std::max(milliseconds(5), core->retryDelay * 2));
  core->retryTimer.expires_after(core->retryDelay);
  core->retryTimer.async_wait([core](const error_code& error) {
    if (!error && core->acceptor->is_open()) accept(core);
  });
}

// Takes one connection and calls itself again, so there is a single accept pending at a time. The
// new socket gets its own strand, while the handler runs on the core's, where the acceptor and the
// retry state live.
void accept(const std::shared_ptr<Server::Core>& core) {
  core->acceptor->async_accept(
      asio::make_strand(core->io),
      asio::bind_executor(core->strand, [core](const error_code& error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !core->acceptor->is_open()) return;
        if (error) {
          if (isTemporaryAcceptError(error)) return retryAcceptLater(core);
          if (auto failed = std::exchange(core->failed, {})) failed(error);
          return;
        }
        core->retryDelay = std::chrono::milliseconds(0);
        error_code peerError;
        auto peer = socket.remote_endpoint(peerError).address();
        if (peerError || !core->hasRoomFor(peer)) {
          error_code ignored;
          socket.close(ignored);
        } else {
          std::make_shared<Connection>(std::move(socket), std::move(peer), core)->start();
        }
        accept(core);
      }));
}

}  // namespace

Server::Server(asio::io_context& io, Limits limits, Service service)
    : core_(std::make_shared<Core>(io, limits, std::move(service))) {}

// Closes the connections directly on this thread, so the server may be destroyed only when no
// thread runs the io_context.
Server::~Server() { closeStopped(); }

void Server::start(tcp::acceptor acceptor, std::function<void(error_code)> failed) {
  asio::post(core_->strand,
             [core = core_, listener = std::move(acceptor), failed = std::move(failed)]() mutable {
               core->acceptor.emplace(std::move(listener));
               core->failed = std::move(failed);
               // A drain may have come before this handler ran, when it had no acceptor to close;
               // the listener is then closed here.
               if (!core->isClosing()) return accept(core);
               error_code ignored;
               core->acceptor->close(ignored);
             });
}

void Server::drain(std::chrono::milliseconds deadline, std::function<void()> drained) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  // An empty report would read as one already given.
  if (!drained) drained = [] {};
  auto connections = core_->beginClosing(std::move(drained));
  if (!connections) return;
  asio::post(core_->strand, [core = core_, until] {
    error_code ignored;
    if (core->acceptor) core->acceptor->close(ignored);
    core->retryTimer.cancel();
    // The last connection may have left already, and the timer would then hold the loop until the
    // deadline for nothing.
    if (core->drainReported()) return;
    core->deadlineTimer.expires_at(until);
    core->deadlineTimer.async_wait([core](const error_code& error) {
      if (error) return;
      // Taken before the connections close, so that none of them reports from leave(); an empty
      // result means the report was already given.
      auto report = core->takeDrained();
      for (const auto& connection : core->snapshot()) connection->closeNow();
      if (report) report();
    });
  });
  for (const auto& connection : *connections) connection->closeIfIdle();
  core_->reportIfEmpty();
}

// Discards the callback first, since closing the last connection would otherwise report through
// leave(). The snapshot owns the connections, so none is destroyed in the middle of its close().
void Server::closeStopped() {
  (void)core_->takeDrained();
  error_code ignored;
  if (core_->acceptor) core_->acceptor->close(ignored);
  for (const auto& connection : core_->snapshot()) connection->closeStopped();
}

}  // namespace zelvora::http
