#pragma once

// The realtime endpoint: admits upgrade requests (the publishable key, a page of this
// machine, room for one more socket), takes over the upgraded connections, speaks the
// channel protocol through the hub, and relays the committed changes the procedures
// publish to those who may read the rows.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "backend/http/message.h"
#include "backend/realtime/channel_hub.h"
#include "backend/store/database.h"

namespace zelvora::backend::realtime {

struct RealtimeLimits {
  // The same as for a request body: a frame is a request by other means.
  std::size_t maxMessageBytes = std::size_t{4} << 20;
  // What a socket that reads nothing may have waiting before it is closed.
  std::size_t maxQueuedBytes = std::size_t{16} << 20;
  std::size_t maxQueuedFrames = 1024;
  std::size_t maxSockets = 1024;
  std::size_t maxSocketsPerAddress = 64;
  std::size_t maxSocketsPerUser = 16;
};

// Open sockets, in all and per client address; shared with the sockets, which give their
// place back when they end.
class SocketCount;

class RealtimeService {
 public:
  // Tokens are checked, and notices matched to the row rules, on a connection of its own
  // to the database file.
  RealtimeService(store::Database db, std::string secret, std::string publishableKey,
                  std::function<std::int64_t()> nowMs, RealtimeLimits limits = {});
  ~RealtimeService();
  RealtimeService(const RealtimeService&) = delete;
  RealtimeService& operator=(const RealtimeService&) = delete;

  // Nothing when the upgrade may go ahead; otherwise the answer that refuses it.
  std::optional<http::Response> admit(
      const boost::beast::http::request<boost::beast::http::string_body>& upgrade,
      const std::string& peer) const;
  void accept(boost::asio::ip::tcp::socket socket,
              boost::beast::http::request<boost::beast::http::string_body> request);

 private:
  std::optional<Viewer> viewerOfToken(std::string_view token);
  bool mayRead(const Viewer& viewer, const Change& change);

  std::mutex dbMutex_;
  store::Database db_;
  std::string secret_;
  std::string publishableKey_;
  std::function<std::int64_t()> nowMs_;
  RealtimeLimits limits_;
  std::shared_ptr<SocketCount> count_;
  std::shared_ptr<ChannelHub> hub_;
};

// Whether an Origin header names a page of this machine (any scheme, a loopback host); a
// request without one comes from a program, not from a page.
bool isLocalOrigin(std::string_view origin);

}  // namespace zelvora::backend::realtime
