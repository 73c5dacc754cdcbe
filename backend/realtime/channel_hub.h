#pragma once

// The channel protocol of the realtime client, without sockets: joins with an access
// token, heartbeats, leaves, token updates, database-change notices and broadcasts. A
// channel is joined only by a valid token of the company its topic names, so notices and
// broadcasts never cross companies, and a notice reaches only those who may read the row
// it names. Every frame is read without throwing: a frame that is not a message of the
// protocol is answered as malformed, and the caller closes that one connection. Safe to
// call from several threads.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backend/realtime/change_feed.h"

namespace zelvora::backend::realtime {

// Whom a valid access token names.
struct Viewer {
  std::string userId;
  std::string companyId;
  std::string role;
};

// The viewer of a valid access token, or nothing.
using TokenCheck = std::function<std::optional<Viewer>(std::string_view token)>;
// Whether the viewer may read the row the change names; none lets every member of the
// company hear of it.
using VisibilityCheck = std::function<bool(const Viewer& viewer, const Change& change)>;
// Queues one text frame for the socket; must not call back into the hub.
using FrameSender = std::function<void(std::string frame)>;

struct HubLimits {
  // Sockets one user may have channels on at once (tabs, devices, reconnections).
  std::size_t maxSocketsPerUser = 16;
};

// What became of one frame.
enum class Frame {
  Handled,
  Malformed,  // not a message of the protocol: the connection should close
};

class ChannelHub {
 public:
  explicit ChannelHub(TokenCheck check, VisibilityCheck visible = {}, HubLimits limits = {})
      : check_(std::move(check)), visible_(std::move(visible)), limits_(limits) {}

  std::uint64_t connect(FrameSender send);
  void disconnect(std::uint64_t socket);
  // A text frame: one message as the array [join_ref, ref, topic, event, payload].
  Frame receiveText(std::uint64_t socket, std::string_view text);
  // A binary frame: the client's compact form of a broadcast push.
  Frame receiveBinary(std::uint64_t socket, std::string_view bytes);
  void announce(const Change& change);

  struct Binding {
    std::int64_t id = 0;
    std::string event;
    std::string table;
    std::string filter;
  };
  struct Channel {
    std::string joinRef;
    Viewer viewer;
    bool broadcastAllowed = false;
    bool broadcastSelf = false;
    bool broadcastAck = false;
    std::vector<Binding> bindings;
  };
  struct Socket {
    FrameSender send;
    std::map<std::string, Channel> channels;  // by topic
    std::set<std::string> users;              // whose tokens joined its channels
  };

 private:
  struct Message;
  Frame handle(std::uint64_t socketId, const Message& message);
  void join(std::uint64_t socketId, Socket& socket, const Message& message);
  void updateToken(Socket& socket, const Message& message);
  void broadcast(std::uint64_t from, const Message& message);

  TokenCheck check_;
  VisibilityCheck visible_;
  HubLimits limits_;
  std::mutex mutex_;
  std::uint64_t nextSocket_ = 1;
  std::int64_t nextBinding_ = 1;
  std::map<std::uint64_t, Socket> sockets_;
  std::map<std::string, std::set<std::uint64_t>> socketsOfUser_;
};

}  // namespace zelvora::backend::realtime
