#include "backend/realtime/realtime_service.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "backend/auth/principal.h"

namespace zelvora::backend::realtime {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

constexpr std::size_t kMaxMessageBytes = std::size_t{1} << 20;
// A client that reads nothing must not grow the server's memory without bound.
constexpr std::size_t kMaxQueuedFrames = 1024;

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(asio::ip::tcp::socket socket, std::shared_ptr<ChannelHub> hub)
      : ws_(std::move(socket)), hub_(std::move(hub)) {}

  void start(beast::http::request<beast::http::string_body> request) {
    upgrade_ = std::move(request);  // kept until the handshake is answered
    ws_.read_message_max(kMaxMessageBytes);
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.async_accept(upgrade_, [self = shared_from_this()](beast::error_code error) {
      if (error) return;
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

 private:
  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) return self->end();
      const auto data = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      if (self->ws_.got_text()) {
        self->hub_->receiveText(self->id_, data);
      } else {
        self->hub_->receiveBinary(self->id_, data);
      }
      self->read();
    });
  }

  // Called from any thread; the writes happen on the connection's own executor.
  void queue(std::string text) {
    asio::post(ws_.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
      if (self->outbox_.size() >= kMaxQueuedFrames) return self->end();
      self->outbox_.push_back(std::move(text));
      if (self->outbox_.size() == 1) self->write();
    });
  }

  void write() {
    ws_.text(true);
    ws_.async_write(asio::buffer(outbox_.front()),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      if (error) return self->end();
                      self->outbox_.pop_front();
                      if (!self->outbox_.empty()) self->write();
                    });
  }

  void end() {
    if (id_ != 0) hub_->disconnect(id_);
    id_ = 0;
    beast::get_lowest_layer(ws_).close();
  }

  websocket::stream<beast::tcp_stream> ws_;
  beast::http::request<beast::http::string_body> upgrade_;
  std::shared_ptr<ChannelHub> hub_;
  beast::flat_buffer buffer_;
  std::deque<std::string> outbox_;
  std::uint64_t id_ = 0;
};

}  // namespace

RealtimeService::RealtimeService(store::Database db, std::string secret,
                                 std::function<std::int64_t()> nowMs)
    : db_(std::move(db)), secret_(std::move(secret)), nowMs_(std::move(nowMs)) {
  hub_ = std::make_shared<ChannelHub>(
      [this](std::string_view token) { return companyOfToken(token); });
  setChangeListener([hub = hub_](const Change& change) { hub->announce(change); });
}

RealtimeService::~RealtimeService() { setChangeListener({}); }

void RealtimeService::accept(asio::ip::tcp::socket socket,
                             beast::http::request<beast::http::string_body> request) {
  std::make_shared<Session>(std::move(socket), hub_)->start(std::move(request));
}

std::optional<std::string> RealtimeService::companyOfToken(std::string_view token) {
  const std::scoped_lock lock(dbMutex_);
  auto principal = auth::principalFromToken(db_, token, secret_, nowMs_() / 1000);
  if (!principal || !principal.value().isActive) return std::nullopt;
  return principal.value().companyId;
}

}  // namespace zelvora::backend::realtime
