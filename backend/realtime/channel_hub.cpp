/*
 * Turns client frames into channel state and sends notices and broadcasts back out. Text and
 * binary frames both become one Message and enter handle, which answers heartbeats and joins
 * directly and lets the rest through only for a joined channel with the same join reference. A
 * successful join stores the viewer, the broadcast flags and the bindings that broadcast and
 * announce later read. One mutex guards the sockets, the per-user socket sets and both counters.
 * The frame handlers send while holding it, whereas announce copies its targets under the lock and
 * sends after releasing it.
 */
#include "backend/realtime/channel_hub.h"

#include <algorithm>
#include <array>
#include <utility>

#include "backend/core/instant.h"
#include "backend/http/json_body.h"

namespace zelvora::backend::realtime {

using json = nlohmann::json;

namespace {

// topicKind strips this first, so the prefixes below are compared with the remainder of the topic.
constexpr std::string_view kTopicPrefix = "realtime:";
constexpr std::string_view kDatabaseTopic = "zv_db_";
// Each ends in a colon, so what follows is the whole company id: "realtime:company_gps:co-a"
// yields "co-a".
constexpr std::array<std::string_view, 2> kBroadcastTopics{"company_control:", "company_gps:"};
// Tables whose subscriptions must filter on company_id. Adding a name here opens that table to
// every member's join; what a member then hears of it depends on the visibility check.
constexpr std::array<std::string_view, 11> kCompanyTables{
    "invoices",           "customers",     "products",         "product_groups",
    "route_plan_stops",   "route_visits",  "payment_vouchers", "driver_expenses",
    "driver_settlements", "shop_requests", "notifications"};

struct TopicKind {
  std::string companyId;
  bool database = false;
};

bool startsWith(std::string_view text, std::string_view prefix) {
  // substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
  // of being read past its end.
  return text.substr(0, prefix.size()) == prefix;
}

// The company a topic belongs to and whether it carries database changes; nothing for a
// topic outside the three kinds a company has.
std::optional<TopicKind> topicKind(std::string_view topic) {
  if (!startsWith(topic, kTopicPrefix)) return std::nullopt;
  topic.remove_prefix(kTopicPrefix.size());
  // "realtime:zv_db_co-a" is now "zv_db_co-a" and becomes company "co-a" with database set.
  if (startsWith(topic, kDatabaseTopic)) {
    topic.remove_prefix(kDatabaseTopic.size());
    // Without this, a topic naming no company would match a viewer whose company id is empty. The
    // size comparison in the loop below keeps the same rule for broadcast topics.
    if (topic.empty()) return std::nullopt;
    return TopicKind{std::string(topic), true};
  }
  for (const auto prefix : kBroadcastTopics) {
    if (startsWith(topic, prefix) && topic.size() > prefix.size()) {
      return TopicKind{std::string(topic.substr(prefix.size())), false};
    }
  }
  return std::nullopt;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. Texts of binary
// frames are checked before they become JSON strings, which must be valid to be sent.
bool isUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // The smallest code point that needs this length; a decoded value below it is an overlong
    // form.
    unsigned min = 0;
    unsigned code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // Leads 0xC0 and 0xC1 could encode only values below 0x80, so they fall through to the
    // refusal, as do stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      min = 0x80;
      code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      min = 0x800;
      code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      min = 0x10000;
      code = lead & 0x07U;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC, which is above the
      // 0x800 minimum and passes.
      code = (code << 6) | (next & 0x3FU);
    }
    // ED A0 80 decodes to 0xD800 and is refused as a surrogate; F4 90 80 80 decodes to 0x110000
    // and is past the end of the range.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// A value of another type reads like an absent one, so a numeric access_token is handled as no
// token.
std::string text(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

// The reverse of refOf: an empty reference goes out as null.
json refOrNull(const std::string& ref) { return ref.empty() ? json(nullptr) : json(ref); }

// Writes the five elements in the order receiveText reads them.
std::string frame(const std::string& joinRef, const std::string& ref, const std::string& topic,
                  std::string_view event, const json& payload) {
  // Every text here is valid UTF-8 (parsed or checked); replacing is the last line of
  // defence should one not be.
  return json::array({refOrNull(joinRef), refOrNull(ref), topic, event, payload})
      .dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string reply(const std::string& joinRef, const std::string& ref, const std::string& topic,
                  std::string_view status, const json& response) {
  return frame(joinRef, ref, topic, "phx_reply", {{"status", status}, {"response", response}});
}

// The comparison is exact and case-sensitive; announce later treats "*" as matching each type of
// change.
bool knownEvent(const std::string& event) {
  return event == "*" || event == "INSERT" || event == "UPDATE" || event == "DELETE";
}

// The member `key` of an object when it has the wanted type; `fallback` when it is absent
// or null; nothing when it has another type.
template <typename Check>
std::optional<json> member(const json& object, const char* key, const json& fallback,
                           Check hasType) {
  // The fallback is returned without passing hasType, so callers must supply one of the right
  // type; join calls get<bool>() on such results. With an object wanted, {"broadcast": null} gives
  // the fallback and {"broadcast": 1} gives nothing.
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return fallback;
  if (!hasType(*found)) return std::nullopt;
  return *found;
}

const auto isObject = [](const json& value) { return value.is_object(); };
const auto isArray = [](const json& value) { return value.is_array(); };
const auto isBoolean = [](const json& value) { return value.is_boolean(); };

// A subscription is accepted only when its filter confines it to the caller's company.
bool allowedBinding(const json& wanted, const std::string& companyId) {
  // This must come first, because value() throws on anything but an object.
  if (!wanted.is_object()) return false;
  const auto schema = text(wanted.value("schema", json()));
  const auto table = text(wanted.value("table", json()));
  const auto filter = text(wanted.value("filter", json()));
  if (schema != "public" || !knownEvent(text(wanted.value("event", json())))) return false;
  // Filters are compared as whole strings, so an added condition or another spelling is refused. A
  // company's own row is identified by id, the other tables by company_id: for "co-a" and
  // "invoices" only "company_id=eq.co-a" passes.
  if (table == "companies") return filter == "id=eq." + companyId;
  if (table == "user_profiles" ||
      std::find(kCompanyTables.begin(), kCompanyTables.end(), table) != kCompanyTables.end()) {
    return filter == "company_id=eq." + companyId;
  }
  return false;
}

}  // namespace

// One message of the protocol, its parts checked for their types.
struct ChannelHub::Message {
  // Empty when the frame carried null; ref behaves the same way.
  std::string joinRef;
  std::string ref;
  std::string topic;
  std::string event;
  // May be any JSON type, so each handler checks for an object before reading members.
  json payload;
};

namespace {

// A reference is a text, or null for none.
std::optional<std::string> refOf(const json& value) {
  // Null becomes an empty string, while nothing at all marks a wrong type such as 5, which
  // receiveText answers as malformed.
  if (value.is_null()) return std::string();
  if (value.is_string()) return value.get<std::string>();
  return std::nullopt;
}

}  // namespace

std::uint64_t ChannelHub::connect(FrameSender send) {
  const std::scoped_lock lock(mutex_);
  // The counter only goes up, so a late frame for a closed socket finds no entry rather than
  // someone else's connection.
  const auto id = nextSocket_++;
  sockets_[id].send = std::move(send);
  return id;
}

void ChannelHub::disconnect(std::uint64_t socket) {
  const std::scoped_lock lock(mutex_);
  const auto found = sockets_.find(socket);
  // An unknown id is ignored, which makes a repeated disconnect harmless.
  if (found == sockets_.end()) return;
  // Undoes the counting done in join. It must precede the erase below, since the list of users
  // lives in the socket's entry.
  for (const auto& user : found->second.users) {
    auto& held = socketsOfUser_[user];
    held.erase(socket);
    // Empty sets are dropped so the map does not keep an entry for each user who ever connected.
    if (held.empty()) socketsOfUser_.erase(user);
  }
  sockets_.erase(found);
}

Frame ChannelHub::receiveText(std::uint64_t socketId, std::string_view input) {
  // The same nesting limit as request bodies: values are walked recursively later.
  const auto parsed = http::parseJsonBody(input);
  // Input that failed to parse is not an array either, so this covers it too.
  if (!parsed.is_array() || parsed.size() != 5) return Frame::Malformed;
  auto joinRef = refOf(parsed[0]);
  auto ref = refOf(parsed[1]);
  // The payload's type is left open here; only the four envelope elements are checked.
  if (!joinRef || !ref || !parsed[2].is_string() || !parsed[3].is_string()) {
    return Frame::Malformed;
  }
  return handle(socketId, {std::move(*joinRef), std::move(*ref), parsed[2].get<std::string>(),
                           parsed[3].get<std::string>(), parsed[4]});
}

Frame ChannelHub::receiveBinary(std::uint64_t socketId, std::string_view bytes) {
  // kind, then the lengths of join ref, ref, topic, event and metadata, then the encoding.
  constexpr std::size_t kHeader = 7;
  constexpr unsigned char kUserBroadcastPush = 3;
  constexpr unsigned char kJsonEncoding = 1;
  // The size is tested first so that the header bytes can be indexed.
  if (bytes.size() < kHeader || static_cast<unsigned char>(bytes[0]) != kUserBroadcastPush) {
    return Frame::Malformed;
  }
  std::array<std::size_t, 5> lengths{};
  std::size_t total = kHeader;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    // The cast matters where char is signed: a length byte of 200 would otherwise turn negative
    // and then into a huge size. One byte per length limits each part to 255 bytes.
    lengths[i] = static_cast<unsigned char>(bytes[i + 1]);
    total += lengths[i];
  }
  // With parts of 1, 1, 25, 10 and 0 bytes the total is 7 + 37 = 44, and the payload starts at
  // offset 44. A shorter frame is refused before any part is cut out.
  if (bytes.size() < total || static_cast<unsigned char>(bytes[6]) != kJsonEncoding) {
    return Frame::Malformed;
  }
  std::array<std::string, 5> parts;
  std::size_t offset = kHeader;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i] = std::string(bytes.substr(offset, lengths[i]));
    offset += lengths[i];
    if (!isUtf8(parts[i])) return Frame::Malformed;
  }
  // The payload has no length of its own: it is whatever follows the metadata.
  auto payload = http::parseJsonBody(bytes.substr(offset));
  if (payload.is_discarded()) return Frame::Malformed;
  // Rebuilt in the shape of a text broadcast, so both forms meet the same checks in handle.
  return handle(socketId,
                {parts[0],
                 parts[1],
                 parts[2],
                 "broadcast",
                 {{"type", "broadcast"}, {"event", parts[3]}, {"payload", std::move(payload)}}});
}

Frame ChannelHub::handle(std::uint64_t socketId, const Message& message) {
  const std::scoped_lock lock(mutex_);
  const auto found = sockets_.find(socketId);
  // The socket may have been disconnected before the lock was taken; its frame is dropped without
  // being called malformed.
  if (found == sockets_.end()) return Frame::Handled;
  auto& socket = found->second;
  const auto& topic = message.topic;
  const auto& event = message.event;

  // Answered ahead of the channel lookup because this topic cannot be joined: it lacks the prefix
  // topicKind requires.
  if (topic == "phoenix" && event == "heartbeat") {
    socket.send(reply("", message.ref, topic, "ok", json::object()));
    return Frame::Handled;
  }
  if (event == "phx_join") {
    join(socketId, socket, message);
    return Frame::Handled;
  }
  const auto channel = socket.channels.find(topic);
  // The join reference tells a topic's current join from an earlier one. After a rejoin under "5",
  // a late leave carrying "1" is unmatched and does not end the new channel.
  if (channel == socket.channels.end() || channel->second.joinRef != message.joinRef) {
    if (!message.ref.empty()) {
      socket.send(
          reply(message.joinRef, message.ref, topic, "error", {{"reason", "unmatched topic"}}));
    }
    return Frame::Handled;
  }
  if (event == "phx_leave") {
    // socket.users is left as it is, so the user's place in the socket count is held until
    // disconnect.
    socket.channels.erase(channel);
    socket.send(reply(message.joinRef, message.ref, topic, "ok", json::object()));
    return Frame::Handled;
  }
  if (event == "access_token") {
    updateToken(socket, message);
    return Frame::Handled;
  }
  // Other events, and broadcasts whose payload is no object, are dropped without a reply.
  if (event == "broadcast" && message.payload.is_object()) broadcast(socketId, message);
  return Frame::Handled;
}

void ChannelHub::join(std::uint64_t socketId, Socket& socket, const Message& message) {
  const auto& topic = message.topic;
  // A join replaces the earlier channel even when it is then refused, so a failed rejoin leaves
  // the topic unjoined.
  socket.channels.erase(topic);
  auto refuse = [&](std::string_view reason) {
    socket.send(reply(message.joinRef, message.ref, topic, "error", {{"reason", reason}}));
  };
  const auto kind = topicKind(topic);
  if (!kind) return refuse("unknown topic");
  const auto& payload = message.payload;
  if (!payload.is_object()) return refuse("malformed join");
  const auto token = text(payload.value("access_token", json()));
  // check_ runs while handle holds mutex_, so it must not call back into the hub, which would lock
  // the same mutex again.
  const auto viewer = token.empty() ? std::nullopt : check_(token);
  if (!viewer || viewer->companyId != kind->companyId) return refuse("Unauthorized");

  const auto config = member(payload, "config", json::object(), isObject);
  if (!config) return refuse("malformed config");
  const auto broadcastConfig = member(*config, "broadcast", json::object(), isObject);
  if (!broadcastConfig) return refuse("malformed config");
  const auto self = member(*broadcastConfig, "self", false, isBoolean);
  const auto ack = member(*broadcastConfig, "ack", false, isBoolean);
  const auto changes = member(*config, "postgres_changes", json::array(), isArray);
  if (!self || !ack || !changes) return refuse("malformed config");

  Channel channel;
  channel.joinRef = message.joinRef;
  channel.viewer = *viewer;
  channel.broadcastAllowed = !kind->database;
  channel.broadcastSelf = self->get<bool>();
  channel.broadcastAck = ack->get<bool>();
  json accepted = json::array();
  for (const auto& wanted : *changes) {
    // One binding that is not allowed refuses the whole join, and a broadcast topic accepts no
    // bindings at all.
    if (!kind->database || !allowedBinding(wanted, viewer->companyId)) {
      return refuse("postgres_changes subscription outside the company");
    }
    // Ids are unique across the hub, not per channel. Those taken by a join that is refused
    // further on are not reused.
    Binding binding{nextBinding_++, text(wanted.value("event", json())),
                    text(wanted.value("table", json())), text(wanted.value("filter", json()))};
    // Tells the client, in the order it asked, which id later notices will carry for each binding.
    accepted.push_back({{"id", binding.id},
                        {"event", binding.event},
                        {"schema", "public"},
                        {"table", binding.table},
                        {"filter", binding.filter}});
    channel.bindings.push_back(std::move(binding));
  }
  // A user's sockets are counted once each, however many channels they join.
  if (!socket.users.contains(viewer->userId)) {
    auto& held = socketsOfUser_[viewer->userId];
    // With a cap of 2, a user already on sockets 1 and 2 is refused on 3, while another join on 1
    // skips this block.
    if (held.size() >= limits_.maxSocketsPerUser) {
      // The lookup above creates a missing set; with a cap of zero it would otherwise stay behind
      // empty.
      if (held.empty()) socketsOfUser_.erase(viewer->userId);
      return refuse("too many connections for this user");
    }
    held.insert(socketId);
    socket.users.insert(viewer->userId);
  }
  // Stored only after the last check, so a refused join leaves no half-made channel.
  socket.channels[topic] = std::move(channel);
  socket.send(reply(message.joinRef, message.ref, topic, "ok", {{"postgres_changes", accepted}}));
}

void ChannelHub::updateToken(Socket& socket, const Message& message) {
  const auto& topic = message.topic;
  // handle has already found this channel under the same lock, so at() does not throw.
  auto& channel = socket.channels.at(topic);
  const auto token =
      message.payload.is_object() ? text(message.payload.value("access_token", json())) : "";
  const auto viewer = token.empty() ? std::nullopt : check_(token);
  if (viewer && viewer->companyId == channel.viewer.companyId &&
      viewer->userId == channel.viewer.userId) {
    // Replaces the whole viewer, so a changed role takes effect for later notices. No reply is
    // sent.
    channel.viewer = *viewer;
    return;
  }
  // A token that no longer holds for this company and user ends the channel.
  const auto joinRef = channel.joinRef;
  // The join reference was copied above because this destroys the channel holding it; topic
  // belongs to the message and stays valid.
  socket.channels.erase(topic);
  socket.send(frame(joinRef, joinRef, topic, "phx_close", json::object()));
}

void ChannelHub::broadcast(std::uint64_t from, const Message& message) {
  const auto& topic = message.topic;
  auto& sender = sockets_.at(from);
  const auto& channel = sender.channels.at(topic);
  const auto event = text(message.payload.value("event", json()));
  // A broadcast on a database topic or without an event name ends here, with no acknowledgement
  // even if one was asked for.
  if (!channel.broadcastAllowed || event.empty()) return;
  // Built afresh, so other members of the sender's payload are not passed on.
  const json body{{"type", "broadcast"},
                  {"event", event},
                  {"payload", message.payload.value("payload", json::object())}};
  // Serialised once, as each receiver gets the same text.
  const auto relayed = frame("", "", topic, "broadcast", body);
  for (auto& [id, socket] : sockets_) {
    if (id == from && !channel.broadcastSelf) continue;
    const auto member = socket.channels.find(topic);
    if (member == socket.channels.end() ||
        member->second.viewer.companyId != channel.viewer.companyId) {
      continue;
    }
    socket.send(relayed);
  }
  // Confirms that the relay loop has run, whether or not anyone else was on the topic.
  if (channel.broadcastAck && !message.ref.empty()) {
    sender.send(reply(channel.joinRef, message.ref, topic, "ok", json::object()));
  }
}

void ChannelHub::announce(const Change& change) {
  // The same record serves as both record and old_record, except for an INSERT, whose old_record
  // is empty.
  const json data{{"schema", "public"},
                  {"table", change.table},
                  {"commit_timestamp", formatInstant(change.commitMs)},
                  {"type", change.type},
                  {"record", change.record},
                  {"old_record", change.type == "INSERT" ? json::object() : change.record},
                  {"columns", json::array()},
                  {"errors", nullptr}};
  // Holds copies, because a socket or channel may be gone once the lock is released.
  struct Target {
    FrameSender send;
    std::string topic;
    json ids;
    Viewer viewer;
  };
  std::vector<Target> targets;
  {
    const std::scoped_lock lock(mutex_);
    for (auto& [id, socket] : sockets_) {
      for (const auto& [topic, channel] : socket.channels) {
        // Company, table and event decide a match. The filter text is not evaluated here, since
        // join accepted only filters naming this company.
        if (channel.viewer.companyId != change.companyId) continue;
        json ids = json::array();
        for (const auto& binding : channel.bindings) {
          if (binding.table == change.table &&
              (binding.event == "*" || binding.event == change.type)) {
            // A channel gets one notice listing all its matches: bindings 3 for "*" and 4 for
            // "INSERT" on one table give ids [3, 4].
            ids.push_back(binding.id);
          }
        }
        if (ids.empty()) continue;
        targets.push_back({socket.send, topic, std::move(ids), channel.viewer});
      }
    }
  }
  // The row rules are asked outside the lock (they may read the database), once per user.
  std::map<std::string, bool> visibleTo;
  for (auto& target : targets) {
    if (visible_) {
      // The first target of a user inserts the entry and asks; that user's further channels reuse
      // the answer.
      auto [known, fresh] = visibleTo.try_emplace(target.viewer.userId, false);
      if (fresh) known->second = visible_(target.viewer, change);
      if (!known->second) continue;
    }
    target.send(frame("", "", target.topic, "postgres_changes",
                      {{"ids", std::move(target.ids)}, {"data", data}}));
  }
}

}  // namespace zelvora::backend::realtime
