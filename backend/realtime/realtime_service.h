#pragma once

// The realtime endpoint: takes over upgraded connections, speaks the channel protocol
// through the hub, and relays the committed changes the procedures publish.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "backend/realtime/channel_hub.h"
#include "backend/store/database.h"

namespace zelvora::backend::realtime {

class RealtimeService {
 public:
  // Tokens are checked on a connection of its own to the database file.
  RealtimeService(store::Database db, std::string secret, std::function<std::int64_t()> nowMs);
  ~RealtimeService();
  RealtimeService(const RealtimeService&) = delete;
  RealtimeService& operator=(const RealtimeService&) = delete;

  void accept(boost::asio::ip::tcp::socket socket,
              boost::beast::http::request<boost::beast::http::string_body> request);

 private:
  std::optional<std::string> companyOfToken(std::string_view token);

  std::mutex dbMutex_;
  store::Database db_;
  std::string secret_;
  std::function<std::int64_t()> nowMs_;
  std::shared_ptr<ChannelHub> hub_;
};

}  // namespace zelvora::backend::realtime
