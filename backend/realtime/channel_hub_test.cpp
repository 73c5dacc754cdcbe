#include "backend/realtime/channel_hub.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zelvora::backend::realtime {
namespace {

using json = nlohmann::json;

const std::map<std::string, std::string, std::less<>> kTokens{
    {"token-a1", "co-a"}, {"token-a2", "co-a"}, {"token-b", "co-b"}};

// A hub whose sockets keep what they were sent.
class RealtimeHub : public ::testing::Test {
 protected:
  RealtimeHub()
      : hub_([](std::string_view token) -> std::optional<std::string> {
          const auto found = kTokens.find(token);
          if (found == kTokens.end()) return std::nullopt;
          return found->second;
        }) {}

  std::uint64_t open() {
    const auto index = frames_.size();
    frames_.emplace_back();
    const auto id = hub_.connect(
        [this, index](const std::string& text) { frames_[index].push_back(json::parse(text)); });
    index_[id] = index;
    return id;
  }

  std::vector<json>& sent(std::uint64_t socket) { return frames_[index_.at(socket)]; }

  void push(std::uint64_t socket, const std::string& topic, const std::string& event,
            const json& payload, const std::string& ref = "9") {
    hub_.receiveText(socket, json::array({"1", ref, topic, event, payload}).dump());
  }

  json join(std::uint64_t socket, const std::string& topic, const std::string& token,
            const json& config = json::object()) {
    push(socket, topic, "phx_join", {{"config", config}, {"access_token", token}}, "1");
    return sent(socket).back();
  }

  static json dbConfig(const std::string& table, const std::string& filter) {
    return {{"postgres_changes",
             json::array(
                 {{{"event", "*"}, {"schema", "public"}, {"table", table}, {"filter", filter}}})}};
  }

  ChannelHub hub_;
  std::vector<std::vector<json>> frames_;
  std::map<std::uint64_t, std::size_t> index_;
};

TEST_F(RealtimeHub, JoinIsAllowedOnlyWithATokenOfTheTopicsCompany) {
  struct Case {
    std::string topic;
    std::string token;
    json config;
    std::string status;
  };
  const std::vector<Case> cases{
      {"realtime:company_control:co-a", "token-a1", json::object(), "ok"},
      {"realtime:company_gps:co-a", "token-a2", json::object(), "ok"},
      {"realtime:company_control:co-a", "token-b", json::object(), "error"},
      {"realtime:company_control:co-a", "", json::object(), "error"},
      {"realtime:company_control:co-a", "forged", json::object(), "error"},
      {"realtime:company_chat:co-a", "token-a1", json::object(), "error"},
      {"realtime:zv_db_co-a", "token-a1", dbConfig("invoices", "company_id=eq.co-a"), "ok"},
      {"realtime:zv_db_co-a", "token-a1", dbConfig("companies", "id=eq.co-a"), "ok"},
      {"realtime:zv_db_co-a", "token-a1", dbConfig("invoices", "company_id=eq.co-b"), "error"},
      {"realtime:zv_db_co-a", "token-a1", dbConfig("invoices", ""), "error"},
      {"realtime:zv_db_co-a", "token-a1", dbConfig("password_hashes", "company_id=eq.co-a"),
       "error"},
      {"realtime:company_control:co-a", "token-a1", dbConfig("invoices", "company_id=eq.co-a"),
       "error"},
  };
  for (const auto& c : cases) {
    const auto socket = open();
    const auto answer = join(socket, c.topic, c.token, c.config);
    EXPECT_EQ(answer[3], "phx_reply") << c.topic << " " << c.token;
    EXPECT_EQ(answer[4]["status"], c.status) << c.topic << " " << c.token << " " << c.config;
  }
}

TEST_F(RealtimeHub, HeartbeatIsAnsweredWithItsRef) {
  const auto socket = open();
  hub_.receiveText(socket, R"([null,"7","phoenix","heartbeat",{}])");
  ASSERT_EQ(sent(socket).size(), 1U);
  EXPECT_EQ(sent(socket)[0], json::parse(R"([null,"7","phoenix","phx_reply",
                                             {"status":"ok","response":{}}])"));
}

TEST_F(RealtimeHub, BroadcastReachesOtherMembersOfTheSameCompanyOnly) {
  const auto a1 = open();
  const auto a2 = open();
  const auto b = open();
  const auto aTopic = std::string("realtime:company_control:co-a");
  join(a1, aTopic, "token-a1");
  join(a2, aTopic, "token-a2");
  join(b, "realtime:company_control:co-b", "token-b");
  // A socket of company b that tried the topic of company a was refused and hears nothing.
  const auto intruder = open();
  join(intruder, aTopic, "token-b");
  const auto before = sent(a1).size();

  push(a2, aTopic, "broadcast",
       {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {{"ts", 5}}}});

  ASSERT_EQ(sent(a1).size(), before + 1);
  EXPECT_EQ(sent(a1).back()[3], "broadcast");
  EXPECT_EQ(sent(a1).back()[4]["event"], "DATA_UPDATED");
  EXPECT_EQ(sent(a1).back()[4]["payload"]["ts"], 5);
  EXPECT_EQ(sent(a2).size(), 1U) << "no echo without broadcast.self";
  EXPECT_EQ(sent(b).size(), 1U);
  EXPECT_EQ(sent(intruder).size(), 1U);
}

TEST_F(RealtimeHub, BinaryBroadcastPushIsRelayed) {
  const auto a1 = open();
  const auto a2 = open();
  const std::string topic = "realtime:company_gps:co-a";
  join(a1, topic, "token-a1");
  join(a2, topic, "token-a2");
  const std::string joinRef = "1";
  const std::string ref = "3";
  const std::string event = "DRIVER_GPS";
  const std::string payload = R"({"driverId":"d1","lat":32.7})";
  std::string bytes{3,
                    static_cast<char>(joinRef.size()),
                    static_cast<char>(ref.size()),
                    static_cast<char>(topic.size()),
                    static_cast<char>(event.size()),
                    0,
                    1};
  bytes += joinRef + ref + topic + event + payload;

  hub_.receiveBinary(a2, bytes);

  ASSERT_EQ(sent(a1).size(), 2U);
  EXPECT_EQ(sent(a1).back()[4]["event"], "DRIVER_GPS");
  EXPECT_EQ(sent(a1).back()[4]["payload"]["driverId"], "d1");
  hub_.receiveBinary(a2, bytes.substr(0, bytes.size() - payload.size() - 2));  // cut short
  EXPECT_EQ(sent(a1).size(), 2U);
}

TEST_F(RealtimeHub, DatabaseChangesGoToMatchingBindingsOfThatCompany) {
  const auto a = open();
  const auto b = open();
  const auto joined =
      join(a, "realtime:zv_db_co-a", "token-a1", dbConfig("invoices", "company_id=eq.co-a"));
  join(b, "realtime:zv_db_co-b", "token-b", dbConfig("invoices", "company_id=eq.co-b"));
  const auto bindingId = joined[4]["response"]["postgres_changes"][0]["id"];
  EXPECT_EQ(joined[4]["response"]["postgres_changes"][0]["filter"], "company_id=eq.co-a");

  hub_.announce({"co-a", "invoices", "INSERT", {{"id", "inv-1"}}, 0});
  hub_.announce({"co-a", "customers", "UPDATE", {{"id", "c-1"}}, 0});

  ASSERT_EQ(sent(a).size(), 2U);
  const auto notice = sent(a).back();
  EXPECT_EQ(notice[3], "postgres_changes");
  EXPECT_EQ(notice[4]["ids"], json::array({bindingId}));
  EXPECT_EQ(notice[4]["data"]["table"], "invoices");
  EXPECT_EQ(notice[4]["data"]["type"], "INSERT");
  EXPECT_EQ(notice[4]["data"]["record"]["id"], "inv-1");
  EXPECT_EQ(sent(b).size(), 1U);
}

TEST_F(RealtimeHub, LeaveAndDisconnectEndDelivery) {
  const auto a1 = open();
  const auto a2 = open();
  const auto topic = std::string("realtime:company_control:co-a");
  join(a1, topic, "token-a1");
  join(a2, topic, "token-a2");
  push(a1, topic, "phx_leave", json::object(), "4");
  EXPECT_EQ(sent(a1).back()[4]["status"], "ok");
  push(a2, topic, "broadcast", {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {}}});
  EXPECT_EQ(sent(a1).size(), 2U);
  // A message on a channel that is no longer joined is refused.
  push(a1, topic, "broadcast", {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {}}});
  EXPECT_EQ(sent(a1).back()[4]["status"], "error");
  hub_.disconnect(a2);
  hub_.announce({"co-a", "invoices", "INSERT", {{"id", "inv-1"}}, 0});
  EXPECT_EQ(sent(a2).size(), 1U);
}

TEST_F(RealtimeHub, TokenUpdateKeepsTheChannelOnlyForTheSameCompany) {
  const auto a = open();
  const auto topic = std::string("realtime:company_control:co-a");
  join(a, topic, "token-a1");
  push(a, topic, "access_token", {{"access_token", "token-a2"}});
  EXPECT_EQ(sent(a).size(), 1U);
  push(a, topic, "access_token", {{"access_token", "token-b"}});
  EXPECT_EQ(sent(a).back()[3], "phx_close");
  push(a, topic, "broadcast", {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {}}});
  EXPECT_EQ(sent(a).back()[4]["status"], "error");
}

TEST_F(RealtimeHub, MalformedFramesAreIgnored) {
  const auto a = open();
  for (const auto* text : {"", "{}", "[1,2]", "not json", R"([null,null,5,6,7])"}) {
    hub_.receiveText(a, text);
  }
  EXPECT_TRUE(sent(a).empty());
}

}  // namespace
}  // namespace zelvora::backend::realtime
