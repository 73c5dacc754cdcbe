#include "backend/realtime/channel_hub.h"

#include <algorithm>
#include <array>
#include <vector>

#include "backend/core/instant.h"

namespace zelvora::backend::realtime {

using json = nlohmann::json;

namespace {

constexpr std::string_view kTopicPrefix = "realtime:";
constexpr std::string_view kDatabaseTopic = "zv_db_";
constexpr std::array<std::string_view, 2> kBroadcastTopics{"company_control:", "company_gps:"};
constexpr std::array<std::string_view, 11> kCompanyTables{
    "invoices",           "customers",     "products",         "product_groups",
    "route_plan_stops",   "route_visits",  "payment_vouchers", "driver_expenses",
    "driver_settlements", "shop_requests", "notifications"};

struct TopicKind {
  std::string companyId;
  bool database = false;
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The company a topic belongs to and whether it carries database changes; nothing for a
// topic outside the three kinds a company has.
std::optional<TopicKind> topicKind(std::string_view topic) {
  if (!startsWith(topic, kTopicPrefix)) return std::nullopt;
  topic.remove_prefix(kTopicPrefix.size());
  if (startsWith(topic, kDatabaseTopic)) {
    topic.remove_prefix(kDatabaseTopic.size());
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

std::string text(const json& value) { return value.is_string() ? value.get<std::string>() : ""; }

json refOrNull(const std::string& ref) { return ref.empty() ? json(nullptr) : json(ref); }

std::string frame(const std::string& joinRef, const std::string& ref, const std::string& topic,
                  std::string_view event, const json& payload) {
  return json::array({refOrNull(joinRef), refOrNull(ref), topic, event, payload}).dump();
}

std::string reply(const std::string& joinRef, const std::string& ref, const std::string& topic,
                  std::string_view status, const json& response) {
  return frame(joinRef, ref, topic, "phx_reply", {{"status", status}, {"response", response}});
}

bool knownEvent(const std::string& event) {
  return event == "*" || event == "INSERT" || event == "UPDATE" || event == "DELETE";
}

// A subscription is accepted only when its filter confines it to the caller's company.
bool allowedBinding(const json& wanted, const std::string& companyId) {
  if (!wanted.is_object()) return false;
  const auto schema = text(wanted.value("schema", json()));
  const auto table = text(wanted.value("table", json()));
  const auto filter = text(wanted.value("filter", json()));
  if (schema != "public" || !knownEvent(text(wanted.value("event", json())))) return false;
  if (table == "companies") return filter == "id=eq." + companyId;
  if (table == "user_profiles" ||
      std::find(kCompanyTables.begin(), kCompanyTables.end(), table) != kCompanyTables.end()) {
    return filter == "company_id=eq." + companyId;
  }
  return false;
}

}  // namespace

std::uint64_t ChannelHub::connect(FrameSender send) {
  const std::scoped_lock lock(mutex_);
  const auto id = nextSocket_++;
  sockets_[id].send = std::move(send);
  return id;
}

void ChannelHub::disconnect(std::uint64_t socket) {
  const std::scoped_lock lock(mutex_);
  sockets_.erase(socket);
}

void ChannelHub::receiveText(std::uint64_t socketId, std::string_view input) {
  const auto message = json::parse(input, nullptr, false);
  if (!message.is_array() || message.size() != 5) return;
  const std::scoped_lock lock(mutex_);
  const auto found = sockets_.find(socketId);
  if (found == sockets_.end()) return;
  auto& socket = found->second;
  const auto joinRef = text(message[0]);
  const auto ref = text(message[1]);
  const auto topic = text(message[2]);
  const auto event = text(message[3]);
  const auto& payload = message[4];

  if (topic == "phoenix" && event == "heartbeat") {
    socket.send(reply("", ref, topic, "ok", json::object()));
    return;
  }
  if (event == "phx_join") return join(socket, message);
  const auto channel = socket.channels.find(topic);
  if (channel == socket.channels.end() || channel->second.joinRef != joinRef) {
    if (!ref.empty()) {
      socket.send(reply(joinRef, ref, topic, "error", {{"reason", "unmatched topic"}}));
    }
    return;
  }
  if (event == "phx_leave") {
    socket.channels.erase(channel);
    socket.send(reply(joinRef, ref, topic, "ok", json::object()));
    return;
  }
  if (event == "access_token") return updateToken(socket, message);
  if (event == "broadcast" && payload.is_object()) {
    broadcast(socketId, topic, ref, text(payload.value("event", json())),
              payload.value("payload", json::object()));
  }
}

void ChannelHub::receiveBinary(std::uint64_t socket, std::string_view bytes) {
  // kind, then the lengths of join ref, ref, topic, event and metadata, then the encoding.
  constexpr std::size_t kHeader = 7;
  constexpr unsigned char kUserBroadcastPush = 3;
  constexpr unsigned char kJsonEncoding = 1;
  if (bytes.size() < kHeader || static_cast<unsigned char>(bytes[0]) != kUserBroadcastPush) return;
  std::array<std::size_t, 5> lengths{};
  std::size_t total = kHeader;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    lengths[i] = static_cast<unsigned char>(bytes[i + 1]);
    total += lengths[i];
  }
  if (bytes.size() < total || static_cast<unsigned char>(bytes[6]) != kJsonEncoding) return;
  std::array<std::string, 5> parts;
  std::size_t offset = kHeader;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    parts[i] = std::string(bytes.substr(offset, lengths[i]));
    offset += lengths[i];
  }
  auto payload = json::parse(bytes.substr(offset), nullptr, false);
  if (payload.is_discarded()) return;
  const auto message =
      json::array({parts[0],
                   parts[1],
                   parts[2],
                   "broadcast",
                   {{"type", "broadcast"}, {"event", parts[3]}, {"payload", payload}}});
  receiveText(socket, message.dump());
}

void ChannelHub::join(Socket& socket, const json& message) {
  const auto joinRef = text(message[0]);
  const auto ref = text(message[1]);
  const auto topic = text(message[2]);
  const auto& payload = message[4];
  socket.channels.erase(topic);
  auto refuse = [&](std::string_view reason) {
    socket.send(reply(joinRef, ref, topic, "error", {{"reason", reason}}));
  };
  const auto kind = topicKind(topic);
  if (!kind) return refuse("unknown topic");
  const auto token = payload.is_object() ? text(payload.value("access_token", json())) : "";
  const auto company = token.empty() ? std::nullopt : check_(token);
  if (!company || *company != kind->companyId) return refuse("Unauthorized");

  const auto config = payload.value("config", json::object());
  Channel channel;
  channel.joinRef = joinRef;
  channel.companyId = *company;
  channel.broadcastAllowed = !kind->database;
  const auto broadcastConfig = config.value("broadcast", json::object());
  channel.broadcastSelf = broadcastConfig.value("self", false);
  channel.broadcastAck = broadcastConfig.value("ack", false);
  json accepted = json::array();
  for (const auto& wanted : config.value("postgres_changes", json::array())) {
    if (!kind->database || !allowedBinding(wanted, *company)) {
      return refuse("postgres_changes subscription outside the company");
    }
    Binding binding{nextBinding_++, text(wanted["event"]), text(wanted["table"]),
                    text(wanted["filter"])};
    accepted.push_back({{"id", binding.id},
                        {"event", binding.event},
                        {"schema", "public"},
                        {"table", binding.table},
                        {"filter", binding.filter}});
    channel.bindings.push_back(std::move(binding));
  }
  socket.channels[topic] = std::move(channel);
  socket.send(reply(joinRef, ref, topic, "ok", {{"postgres_changes", accepted}}));
}

void ChannelHub::updateToken(Socket& socket, const json& message) {
  const auto topic = text(message[2]);
  auto& channel = socket.channels.at(topic);
  const auto& payload = message[4];
  const auto token = payload.is_object() ? text(payload.value("access_token", json())) : "";
  const auto company = token.empty() ? std::nullopt : check_(token);
  if (company && *company == channel.companyId) return;
  // A token that no longer holds for this company ends the channel.
  const auto joinRef = channel.joinRef;
  socket.channels.erase(topic);
  socket.send(frame(joinRef, joinRef, topic, "phx_close", json::object()));
}

void ChannelHub::broadcast(std::uint64_t from, const std::string& topic, const std::string& ref,
                           const std::string& event, const json& payload) {
  auto& sender = sockets_.at(from);
  const auto& channel = sender.channels.at(topic);
  if (!channel.broadcastAllowed || event.empty()) return;
  const json body{{"type", "broadcast"}, {"event", event}, {"payload", payload}};
  for (auto& [id, socket] : sockets_) {
    if (id == from && !channel.broadcastSelf) continue;
    const auto member = socket.channels.find(topic);
    if (member == socket.channels.end() || member->second.companyId != channel.companyId) continue;
    socket.send(frame("", "", topic, "broadcast", body));
  }
  if (channel.broadcastAck && !ref.empty()) {
    sender.send(reply(channel.joinRef, ref, topic, "ok", json::object()));
  }
}

void ChannelHub::announce(const Change& change) {
  const json data{{"schema", "public"},
                  {"table", change.table},
                  {"commit_timestamp", formatInstant(change.commitMs)},
                  {"type", change.type},
                  {"record", change.record},
                  {"old_record", change.type == "INSERT" ? json::object() : change.record},
                  {"columns", json::array()},
                  {"errors", nullptr}};
  const std::scoped_lock lock(mutex_);
  for (auto& [id, socket] : sockets_) {
    for (const auto& [topic, channel] : socket.channels) {
      if (channel.companyId != change.companyId) continue;
      json ids = json::array();
      for (const auto& binding : channel.bindings) {
        if (binding.table == change.table && (binding.event == "*" || binding.event == change.type))
          ids.push_back(binding.id);
      }
      if (ids.empty()) continue;
      socket.send(frame("", "", topic, "postgres_changes", {{"ids", ids}, {"data", data}}));
    }
  }
}

}  // namespace zelvora::backend::realtime
