/*
 * Upgrade requests pass through admit, which only judges them, and then accept, which gives each
 * connection a Session. A Session reads one frame at a time into the hub, and queues what the hub
 * sends in an outbox written one frame at a time. Sessions stay alive through their pending
 * asynchronous handlers; when the last one goes, the destructor leaves the hub and gives back the
 * place in the shared count. The hub asks the service who a token belongs to and whether a viewer
 * may read a changed row, and both questions share one database connection behind a mutex.
 */
#include "backend/realtime/realtime_service.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <deque>
#include <exception>
#include <iostream>

#include "backend/auth/principal.h"
#include "backend/auth/row_rules.h"
#include "backend/core/crypto.h"
#include "backend/http/query_string.h"
#include "backend/store/catalog.h"
#include "backend/store/table_reader.h"

namespace zelvora::backend::realtime {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

class SocketCount {
 public:
  SocketCount(std::size_t max, std::size_t perAddress) : max_(max), perAddress_(perAddress) {}

  enum class Room { Free, AddressFull, Full };

  // Only answers, without taking a place; the total is tested first, so a full server reports Full
  // even to an address that is over its own limit.
  Room roomFor(const std::string& peer) const {
    const std::scoped_lock lock(mutex_);
    if (total_ >= max_) return Room::Full;
    const auto found = byAddress_.find(peer);
    if (found != byAddress_.end() && found->second >= perAddress_) return Room::AddressFull;
    return Room::Free;
  }

  void add(const std::string& peer) {
    const std::scoped_lock lock(mutex_);
    ++total_;
    ++byAddress_[peer];
  }

  // Needs an earlier add for the same peer, since the counters are unsigned and would wrap below
  // zero. Dropping an entry at zero keeps the map to addresses with open sockets.
  void remove(const std::string& peer) {
    const std::scoped_lock lock(mutex_);
    --total_;
    if (--byAddress_[peer] == 0) byAddress_.erase(peer);
  }

 private:
  const std::size_t max_;
  const std::size_t perAddress_;
  mutable std::mutex mutex_;
  std::size_t total_ = 0;
  std::map<std::string, std::size_t> byAddress_;
};

namespace {

// A socket's place in the count, held for as long as the socket lives.
class Place {
 public:
  Place(std::shared_ptr<SocketCount> count, std::string peer)
      : count_(std::move(count)), peer_(std::move(peer)) {
    count_->add(peer_);
  }
  ~Place() { count_->remove(peer_); }
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

 private:
  std::shared_ptr<SocketCount> count_;
  std::string peer_;
};

// An id_ of 0 means the session is not registered with the hub: before the handshake succeeds, and
// again after refuse or end.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(asio::ip::tcp::socket socket, std::shared_ptr<ChannelHub> hub, RealtimeLimits limits,
          std::shared_ptr<SocketCount> count, std::string peer)
      : ws_(std::move(socket)),
        hub_(std::move(hub)),
        limits_(limits),
        place_(std::move(count), std::move(peer)) {}

  // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
  // session.
  void start(beast::http::request<beast::http::string_body> request) {
    upgrade_ = std::move(request);  // kept until the handshake is answered
    ws_.read_message_max(limits_.maxMessageBytes);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(upgrade_, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
      // The hub gets a weak pointer: a strong one would keep the session alive as long as the hub
      // held the callback, and the destructor that disconnects it would not run.
      std::weak_ptr<Session> weak = self;
      self->id_ = self->hub_->connect([weak](std::string text) {
        if (auto session = weak.lock()) session->queue(std::move(text));
      });
      self->read();
    });
  }

  ~Session() {
    if (id_ != 0) hub_->disconnect(id_);
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  // The next read starts only after the current frame is handled, so a socket's frames reach the
  // hub in order. The bytes are copied out and the buffer emptied first, or the next message would
  // be appended to this one.
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->end();
      const auto data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->receive(data) == Frame::Malformed) return self->refuse();
      self->read();
    });
  }

  // Nothing a client sends may end more than its own connection.
  Frame receive(const std::string& data) {
    try {
      // got_text describes the message just read, so it must be asked before another read begins.
      return ws_.got_text() ? hub_->receiveText(id_, data) : hub_->receiveBinary(id_, data);
    } catch (const std::exception& e) {
      std::cerr << "zelvora-backend: realtime frame failed: " << e.what() << "\n";
      return Frame::Malformed;
    }
  }

  // A frame outside the protocol: this connection ends, with a close frame saying why.
  void refuse() {
    if (id_ != 0) hub_->disconnect(id_);
    // Cleared so that the end call after the close handshake does not disconnect the same id
    // again.
    id_ = 0;
    ws_.async_close(websocket::close_code::policy_error,
                    [self = shared_from_this()](beast::error_code) { self->end(); });
  }

  // Called from any thread; the writes happen on the connection's own executor.
  void queue(std::string text) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      // The frame being written still counts, as it stays in the outbox until done. With the
      // default limit of 1024 frames, a client that has stopped reading is cut off when the 1025th
      // arrives.
      if (self->outbox_.size() >= self->limits_.maxQueuedFrames ||
          self->queuedBytes_ + text.size() > self->limits_.maxQueuedBytes) {
        return self->end();
      }
      self->queuedBytes_ += text.size();
      self->outbox_.push_back(std::move(text));
      // A size of 1 means the outbox was empty, so no write is running; otherwise the running
      // write's handler goes on to this frame. Two writes at once are not allowed on a websocket
      // stream.
      if (self->outbox_.size() == 1) self->write();
    });
  }

  void write() {
    ws_.text(true);
    // The buffer only refers to the string, so the frame must stay at the front until the handler
    // runs. Adding to the back of a deque does not move it.
    ws_.async_write(asio::buffer(outbox_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (error) return self->end();
                      self->queuedBytes_ -= self->outbox_.front().size();
                      self->outbox_.pop_front();
                      if (!self->outbox_.empty()) self->write();
                    });
  }

  // Can run more than once, for example from a failed read and a failed write. Closing the socket
  // makes pending operations finish with an error, which releases their hold on the session.
  void end() {
    if (id_ != 0) hub_->disconnect(id_);
    id_ = 0;
    beast::get_lowest_layer(ws_).close();
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::http::request<beast::http::string_body> upgrade_;
  std::shared_ptr<ChannelHub> hub_;
  const RealtimeLimits limits_;
  Place place_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::size_t queuedBytes_ = 0;
  std::uint64_t id_ = 0;
};

bool isLoopbackHost(std::string host) {
  for (auto& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (host == "localhost" || host == "[::1]") return true;
  boost::system::error_code error;
  const auto address = asio::ip::make_address_v4(host, error);
  return !error && address.is_loopback();
}

http::Response refusal(int status, std::string_view message) {
  return http::jsonResponse(status, {{"message", message}});
}

}  // namespace

bool isLocalOrigin(std::string_view origin) {
  const auto scheme = origin.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return false;
  auto authority = origin.substr(scheme + 3);
  if (authority.find('/') != std::string_view::npos) return false;
  // The port, if any, follows the host's last colon outside brackets.
  const auto bracket = authority.rfind(']');
  const auto colon = authority.rfind(':');
  // In "[::1]" the last colon lies before the bracket and belongs to the address; in "[::1]:80" it
  // lies after and starts the port.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const auto port = authority.substr(colon + 1);
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
    authority = authority.substr(0, colon);
  }
  return isLoopbackHost(std::string(authority));
}

RealtimeService::RealtimeService(store::Database db, std::string secret, std::string publishableKey,
                                 std::function<std::int64_t()> nowMs, RealtimeLimits limits)
    : db_(std::move(db)),
      secret_(std::move(secret)),
      publishableKey_(std::move(publishableKey)),
      nowMs_(std::move(nowMs)),
      limits_(limits),
      count_(std::make_shared<SocketCount>(limits.maxSockets, limits.maxSocketsPerAddress)) {
  // The callbacks point into this object, so the members they use must be set before the hub can
  // call them.
  hub_ = std::make_shared<ChannelHub>(
      [this](std::string_view token) { return viewerOfToken(token); },
      [this](const Viewer& viewer, const Change& change) { return mayRead(viewer, change); },
      HubLimits{limits.maxSocketsPerUser});
  setChangeListener([hub = hub_](const Change& change) { hub->announce(change); });
}

// A change committed after this must not reach the hub through the listener, which holds its own
// reference to it.
RealtimeService::~RealtimeService() { setChangeListener({}); }

std::optional<http::Response> RealtimeService::admit(
    const beast::http::request<beast::http::string_body>& upgrade, const std::string& peer) const {
  // The key is checked before the upgrade, as for every other request; sockets cannot
  // carry headers from a page, so the query's "apikey" counts as well.
  std::optional<std::string> key;
  if (const auto header = upgrade.find("apikey"); header != upgrade.end()) {
    key = std::string(header->value());
  }
  const std::string_view target(upgrade.target().data(), upgrade.target().size());
  // The query is read only when the header is absent. If "apikey" is repeated there, the last one
  // counts; a query that does not parse leaves no key and ends in a 401.
  if (const auto question = target.find('?'); !key && question != std::string_view::npos) {
    if (const auto params = http::parseQuery(target.substr(question + 1))) {
      for (const auto& [name, value] : *params) {
        if (name == "apikey") key = value;
      }
    }
  }
  if (!key) return refusal(401, "No API key found in request");
  // Compared in constant time, so the delay does not tell how much of a guessed key was right.
  if (!constantTimeEquals(*key, publishableKey_)) return refusal(401, "Invalid API key");
  // A page elsewhere on the web must not hold sockets here; programs send no Origin.
  if (const auto origin = upgrade.find(beast::http::field::origin);
      origin != upgrade.end() &&
      !isLocalOrigin(std::string_view(origin->value().data(), origin->value().size()))) {
    return refusal(403, "Origin not allowed");
  }
  switch (count_->roomFor(peer)) {
    case SocketCount::Room::Full:
      return refusal(503, "too many realtime connections");
    case SocketCount::Room::AddressFull:
      return refusal(429, "too many realtime connections from this address");
    case SocketCount::Room::Free:
      break;
  }
  return std::nullopt;
}

void RealtimeService::accept(asio::ip::tcp::socket socket,
                             beast::http::request<beast::http::string_body> request) {
  boost::system::error_code error;
  auto peer = socket.remote_endpoint(error).address().to_string();
  // Without a peer address the socket cannot be counted; returning destroys it, which closes the
  // connection.
  if (error) return;
  std::make_shared<Session>(std::move(socket), hub_, limits_, count_, std::move(peer))
      ->start(std::move(request));
}

std::optional<Viewer> RealtimeService::viewerOfToken(std::string_view token) {
  const std::scoped_lock lock(dbMutex_);
  // The clock gives milliseconds and is divided down to whole seconds. An inactive user gets the
  // same empty answer as a bad token.
  auto principal = auth::principalFromToken(db_, token, secret_, nowMs_() / 1000);
  if (!principal || !principal.value().isActive) return std::nullopt;
  return Viewer{principal.value().userId, principal.value().companyId, principal.value().role};
}

// The same rules as a read of the table: a driver hears of own invoices, not of a
// colleague's.
bool RealtimeService::mayRead(const Viewer& viewer, const Change& change) {
  const auto* table = store::findTable(change.table);
  const auto id = change.record.find("id");
  if (table == nullptr || id == change.record.end() || !id->is_string()) return false;
  // The viewer was built from an active principal, hence the fixed true.
  const auth::Principal principal{viewer.userId, viewer.companyId, viewer.role, "", true};
  store::ReadQuery query;
  query.table = table;
  query.where = auth::readScope(principal, *table);
  // Added to the read scope, so the row must both have this id and be visible to the viewer. A row
  // no longer in the table counts as zero.
  query.where.require(store::equals(*table, "id", id->get<std::string>()));
  const std::scoped_lock lock(dbMutex_);
  auto counted = store::countRows(db_, query);
  // A failed count is treated as no permission, so the notice is withheld.
  return counted && counted.value() > 0;
}

}  // namespace zelvora::backend::realtime
