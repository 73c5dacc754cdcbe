// Feeds arbitrary frames from three sockets, and database changes, through the channel hub,
// checking that nothing throws, that every frame the hub sends is a message of the
// protocol, and that broadcasts and notices reach only the channels a socket joined.
//
// The input is lines; the first byte of each says what it is:
//   '0' '1' '2'  a text frame from that socket (the rest of the line)
//   'a' 'b' 'c'  a binary frame from socket 0, 1 or 2
//   'n'          a committed change: "<company>|<table>|<row id>"
//   'x' 'y' 'z'  socket 0, 1 or 2 goes away and comes back
// Tokens "token-a" (a driver of co-a), "token-m" (a manager of co-a) and "token-c" (a driver
// of co-c) are valid; a driver may read the rows whose id begins with the driver's id.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backend/realtime/channel_hub.h"

namespace {

using nlohmann::json;
using zelvora::backend::realtime::Change;
using zelvora::backend::realtime::ChannelHub;
using zelvora::backend::realtime::Viewer;

void check(bool condition) {
  if (!condition) std::abort();
}

std::optional<Viewer> viewerOf(std::string_view token) {
  if (token == "token-a") return Viewer{"u-a", "co-a", "driver"};
  if (token == "token-m") return Viewer{"u-m", "co-a", "manager"};
  if (token == "token-c") return Viewer{"u-c", "co-c", "driver"};
  return std::nullopt;
}

bool mayRead(const Viewer& viewer, const Change& change) {
  return viewer.role == "manager" || change.record.value("id", "").rfind(viewer.userId, 0) == 0;
}

// One socket as its client sees it: the topics it holds, learnt from the hub's replies.
struct Client {
  std::uint64_t id = 0;
  std::set<std::string> joined;
  std::optional<std::string> leaving;  // the topic of a leave being sent
};

void receive(Client& client, const std::string& text) {
  const auto frame = json::parse(text, nullptr, false);
  check(frame.is_array() && frame.size() == 5);
  check(frame[0].is_null() || frame[0].is_string());
  check(frame[1].is_null() || frame[1].is_string());
  check(frame[2].is_string() && frame[3].is_string());
  const auto topic = frame[2].get<std::string>();
  const auto event = frame[3].get<std::string>();
  if (event == "phx_reply") {
    check(frame[4].is_object() && frame[4]["status"].is_string());
    const auto status = frame[4]["status"].get<std::string>();
    const auto reason = frame[4]["response"].value("reason", json());
    const bool left = status == "ok" && client.leaving == topic;
    const bool refused = status == "error" && reason != "unmatched topic";
    if (status == "ok" && frame[4]["response"].contains("postgres_changes")) {
      client.joined.insert(topic);
    } else if (left || refused) {
      client.joined.erase(topic);
    }
    return;
  }
  if (event == "phx_close") {
    client.joined.erase(topic);
    return;
  }
  // Broadcasts and notices come only on channels the socket holds.
  check(event == "broadcast" || event == "postgres_changes");
  check(client.joined.contains(topic));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  ChannelHub hub(viewerOf, mayRead, {2});
  std::array<Client, 3> clients;
  const auto connect = [&](std::size_t index) {
    clients[index] = Client{};
    clients[index].id =
        hub.connect([&clients, index](const std::string& text) { receive(clients[index], text); });
  };
  for (std::size_t i = 0; i < clients.size(); ++i) connect(i);

  std::size_t start = 0;
  while (start < input.size()) {
    const auto end = std::min(input.find('\n', start), input.size());
    const auto line = input.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const char kind = line.front();
    const auto rest = line.substr(1);
    if (kind >= '0' && kind <= '2') {
      auto& client = clients[static_cast<std::size_t>(kind - '0')];
      // A leave's reply looks like a broadcast's acknowledgement; the client knows which
      // it sent.
      const auto sent = json::parse(rest, nullptr, false);
      if (sent.is_array() && sent.size() == 5 && sent[2].is_string() && sent[3] == "phx_leave") {
        client.leaving = sent[2].get<std::string>();
      }
      (void)hub.receiveText(client.id, rest);
      client.leaving.reset();
    } else if (kind >= 'a' && kind <= 'c') {
      (void)hub.receiveBinary(clients[static_cast<std::size_t>(kind - 'a')].id, rest);
    } else if (kind == 'n') {
      const auto first = rest.find('|');
      const auto second = first == std::string_view::npos ? first : rest.find('|', first + 1);
      if (second == std::string_view::npos) continue;
      const auto valid = [](std::string_view text) {
        return json::parse("\"" + std::string(text) + "\"", nullptr, false).is_string();
      };
      const auto company = rest.substr(0, first);
      const auto table = rest.substr(first + 1, second - first - 1);
      const auto row = rest.substr(second + 1);
      // Changes come from the database: their texts are valid.
      if (!valid(company) || !valid(table) || !valid(row)) continue;
      hub.announce({std::string(company),
                    std::string(table),
                    "INSERT",
                    {{"id", std::string(row)}, {"company_id", std::string(company)}},
                    0});
    } else if (kind >= 'x' && kind <= 'z') {
      const auto index = static_cast<std::size_t>(kind - 'x');
      hub.disconnect(clients[index].id);
      connect(index);
    }
  }
  return 0;
}
