#pragma once

// The channel protocol of the realtime client, without sockets: joins with an access
// token, heartbeats, leaves, token updates, database-change notices and broadcasts. A
// channel is joined only by a valid token of the company its topic names, so notices and
// broadcasts never cross companies. Safe to call from several threads.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "backend/realtime/change_feed.h"

namespace zelvora::backend::realtime {

// The company of a valid access token, or nothing.
using TokenCheck = std::function<std::optional<std::string>(std::string_view token)>;
// Queues one text frame for the socket; must not call back into the hub.
using FrameSender = std::function<void(std::string frame)>;

class ChannelHub {
 public:
  explicit ChannelHub(TokenCheck check) : check_(std::move(check)) {}

  std::uint64_t connect(FrameSender send);
  void disconnect(std::uint64_t socket);
  // A text frame: one message as the array [join_ref, ref, topic, event, payload].
  void receiveText(std::uint64_t socket, std::string_view text);
  // A binary frame: the client's compact form of a broadcast push.
  void receiveBinary(std::uint64_t socket, std::string_view bytes);
  void announce(const Change& change);

  struct Binding {
    std::int64_t id = 0;
    std::string event;
    std::string table;
    std::string filter;
  };
  struct Channel {
    std::string joinRef;
    std::string companyId;
    bool broadcastAllowed = false;
    bool broadcastSelf = false;
    bool broadcastAck = false;
    std::vector<Binding> bindings;
  };
  struct Socket {
    FrameSender send;
    std::map<std::string, Channel> channels;  // by topic
  };

 private:
  void join(Socket& socket, const nlohmann::json& message);
  void updateToken(Socket& socket, const nlohmann::json& message);
  void broadcast(std::uint64_t from, const std::string& topic, const std::string& ref,
                 const std::string& event, const nlohmann::json& payload);

  TokenCheck check_;
  std::mutex mutex_;
  std::uint64_t nextSocket_ = 1;
  std::int64_t nextBinding_ = 1;
  std::map<std::uint64_t, Socket> sockets_;
};

}  // namespace zelvora::backend::realtime
