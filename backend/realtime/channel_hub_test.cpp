/*
 * Exercises the hub without a network: the fixture connects sockets whose senders parse each
 * outgoing frame into a list, and the tests push frames in and inspect those lists. Sending
 * happens within the call that causes it, so results can be read straight away with no waiting.
 * Many expectations are frame counts, in which the reply to a join is the first frame. The
 * fixture's fixed token table, its row rule and a cap of two sockets per user determine who may
 * join and hear what.
 */
#include "backend/realtime/channel_hub.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace zelvora::backend::realtime {
namespace {

using json = nlohmann::json;

// The transparent comparator lets viewerOf look up a string_view without building a string. Two
// tokens name driver-a1, so tests can tell a renewed token from another user's.
const std::map<std::string, Viewer, std::less<>> kTokens{
    {"token-a1", {"driver-a1", "co-a", "driver"}},
    {"token-a1-again", {"driver-a1", "co-a", "driver"}},
    {"token-a2", {"driver-a2", "co-a", "driver"}},
    {"token-am", {"manager-a", "co-a", "manager"}},
    {"token-b", {"driver-b", "co-b", "driver"}}};

std::optional<Viewer> viewerOf(std::string_view token) {
  const auto found = kTokens.find(token);
  if (found == kTokens.end()) return std::nullopt;
  return found->second;
}

// Drivers may read rows whose id starts with their own user id; managers read everything.
bool mayRead(const Viewer& viewer, const Change& change) {
  // rfind from position 0 is a prefix test. The added hyphen keeps "driver-a1" from matching rows
  // of a "driver-a10", and a record without an id is readable by managers only.
  return viewer.role == "manager" ||
         change.record.value("id", "").rfind(viewer.userId + "-", 0) == 0;
}

// A hub whose sockets keep what they were sent.
class RealtimeHub : public ::testing::Test {
 protected:
  // A cap of two is low enough to reach with three sockets, but tests that join as one user in a
  // loop must disconnect each time.
  RealtimeHub() : hub_(viewerOf, mayRead, HubLimits{2}) {}

  std::uint64_t open() {
    // The sender captures this index rather than a reference to the list, because a later open may
    // reallocate frames_.
    const auto index = frames_.size();
    frames_.emplace_back();
    const auto id = hub_.connect(
        [this, index](const std::string& text) { frames_[index].push_back(json::parse(text)); });
    index_[id] = index;
    return id;
  }

  // The reference is good only until the next open, which can move the lists. An id that did not
  // come from open makes at() throw.
  std::vector<json>& sent(std::uint64_t socket) { return frames_[index_.at(socket)]; }

  // The join reference is fixed at "1", so pushes match channels made through join below. Only
  // well-formed frames belong here, since the helper expects Handled.
  void push(std::uint64_t socket, const std::string& topic, const std::string& event,
            const json& payload, const std::string& ref = "9") {
    EXPECT_EQ(hub_.receiveText(socket, json::array({"1", ref, topic, event, payload}).dump()),
              Frame::Handled);
  }

  json join(std::uint64_t socket, const std::string& topic, const std::string& token,
            const json& config = json::object()) {
    // Both references are "1" here, while push defaults to "9" for what follows.
    push(socket, topic, "phx_join", {{"config", config}, {"access_token", token}}, "1");
    // The hub answers a join before receiveText returns, so the last frame is its reply, or its
    // refusal.
    return sent(socket).back();
  }

  // One binding for all events on a table. The filter is passed in as it is, so tests can also ask
  // for one the hub must refuse.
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
  // The refused rows cover another company's token, an empty and an unknown token, an unknown
  // topic, a foreign filter, a missing filter, an unlisted table, and a database binding on a
  // broadcast topic.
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
    // A fresh socket per row, so no channel carries over from the row before.
    const auto socket = open();
    const auto answer = join(socket, c.topic, c.token, c.config);
    EXPECT_EQ(answer[3], "phx_reply") << c.topic << " " << c.token;
    EXPECT_EQ(answer[4]["status"], c.status) << c.topic << " " << c.token << " " << c.config;
    // Needed for the cap: three rows join successfully as driver-a1, and the third would be
    // refused if the earlier sockets were still counted.
    hub_.disconnect(socket);
  }
}

TEST_F(RealtimeHub, HeartbeatIsAnsweredWithItsRef) {
  const auto socket = open();
  // No join comes first: heartbeats need neither a channel nor a token. The null join reference
  // must come back as null.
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
  // Joins the same kind of topic for its own company, so silence later comes from the company
  // boundary and not from a failed join.
  join(b, "realtime:company_control:co-b", "token-b");
  // A socket of company b that tried the topic of company a was refused and hears nothing.
  const auto intruder = open();
  join(intruder, aTopic, "token-b");
  // Just the join reply so far; the broadcast must add exactly one frame.
  const auto before = sent(a1).size();

  push(a2, aTopic, "broadcast",
       {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {{"ts", 5}}}});

  // ASSERT stops the test here if nothing arrived, since the checks below would otherwise read the
  // join reply.
  ASSERT_EQ(sent(a1).size(), before + 1);
  EXPECT_EQ(sent(a1).back()[3], "broadcast");
  EXPECT_EQ(sent(a1).back()[4]["event"], "DATA_UPDATED");
  EXPECT_EQ(sent(a1).back()[4]["payload"]["ts"], 5);
  EXPECT_EQ(sent(a2).size(), 1U) << "no echo without broadcast.self";
  EXPECT_EQ(sent(b).size(), 1U);
  // The single frame is the refusal of its join.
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
  // The header is 3, 1, 1, 25, 10, 0, 1: the kind, five lengths with no metadata, and the
  // encoding. The payload therefore begins at byte 44.
  std::string bytes{3,
                    static_cast<char>(joinRef.size()),
                    static_cast<char>(ref.size()),
                    static_cast<char>(topic.size()),
                    static_cast<char>(event.size()),
                    0,
                    1};
  bytes += joinRef + ref + topic + event + payload;

  EXPECT_EQ(hub_.receiveBinary(a2, bytes), Frame::Handled);

  // The join reply and the relayed broadcast, which arrives as ordinary text JSON although it was
  // pushed in binary.
  ASSERT_EQ(sent(a1).size(), 2U);
  EXPECT_EQ(sent(a1).back()[4]["event"], "DRIVER_GPS");
  EXPECT_EQ(sent(a1).back()[4]["payload"]["driverId"], "d1");
  // Leaves 42 bytes where the header announces 44, so the event name is two bytes short and the
  // frame fails the length check.
  EXPECT_EQ(hub_.receiveBinary(a2, bytes.substr(0, bytes.size() - payload.size() - 2)),
            Frame::Malformed);  // cut short
  EXPECT_EQ(sent(a1).size(), 2U);
}

TEST_F(RealtimeHub, DatabaseChangesGoToMatchingBindingsOfThatCompany) {
  const auto a = open();
  const auto b = open();
  const auto joined =
      join(a, "realtime:zv_db_co-a", "token-am", dbConfig("invoices", "company_id=eq.co-a"));
  join(b, "realtime:zv_db_co-b", "token-b", dbConfig("invoices", "company_id=eq.co-b"));
  // The id handed out at the join is kept to compare with the one the notice carries.
  const auto bindingId = joined[4]["response"]["postgres_changes"][0]["id"];
  EXPECT_EQ(joined[4]["response"]["postgres_changes"][0]["filter"], "company_id=eq.co-a");

  hub_.announce({"co-a", "invoices", "INSERT", {{"id", "inv-1"}}, 0});
  // The right company but a table without a binding, so it must add nothing.
  hub_.announce({"co-a", "customers", "UPDATE", {{"id", "c-1"}}, 0});

  // The join reply plus one notice; the customers change would have made it three.
  ASSERT_EQ(sent(a).size(), 2U);
  const auto notice = sent(a).back();
  EXPECT_EQ(notice[3], "postgres_changes");
  EXPECT_EQ(notice[4]["ids"], json::array({bindingId}));
  EXPECT_EQ(notice[4]["data"]["table"], "invoices");
  EXPECT_EQ(notice[4]["data"]["type"], "INSERT");
  EXPECT_EQ(notice[4]["data"]["record"]["id"], "inv-1");
  // b listens to the same table for its own company and has only its join reply.
  EXPECT_EQ(sent(b).size(), 1U);
}

TEST_F(RealtimeHub, LeaveAndDisconnectEndDelivery) {
  const auto a1 = open();
  const auto a2 = open();
  const auto topic = std::string("realtime:company_control:co-a");
  join(a1, topic, "token-a1");
  join(a2, topic, "token-a2");
  // The reference "4" sets this leave apart from the join; its reply is a1's second frame.
  push(a1, topic, "phx_leave", json::object(), "4");
  EXPECT_EQ(sent(a1).back()[4]["status"], "ok");
  push(a2, topic, "broadcast", {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {}}});
  // Still the replies to the join and the leave: the broadcast from a2 did not arrive.
  EXPECT_EQ(sent(a1).size(), 2U);
  // A message on a channel that is no longer joined is refused.
  push(a1, topic, "broadcast", {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", {}}});
  // An error comes back because push sends a reference; without one the hub would stay silent.
  EXPECT_EQ(sent(a1).back()[4]["status"], "error");
  hub_.disconnect(a2);
  hub_.announce({"co-a", "invoices", "INSERT", {{"id", "inv-1"}}, 0});
  // Only the join reply: a2's own broadcast was not echoed, and nothing follows the disconnect.
  EXPECT_EQ(sent(a2).size(), 1U);
}

TEST_F(RealtimeHub, TokenUpdateKeepsTheChannelOnlyForTheSameUser) {
  const std::string topic = "realtime:company_control:co-a";
  // The flag says whether the channel survives. The second token belongs to the same company but
  // to another user, so the company alone is not enough.
  const std::pair<const char*, bool> cases[] = {
      {"token-a1-again", true}, {"token-a2", false}, {"token-b", false}, {"forged", false}};
  for (const auto& [token, kept] : cases) {
    const auto a = open();
    join(a, topic, "token-a1");
    push(a, topic, "access_token", {{"access_token", token}});
    // An accepted token gets no reply, so the count stays at the join's one frame; a rejected one
    // adds phx_close.
    EXPECT_EQ(sent(a).size(), kept ? 1U : 2U) << token;
    EXPECT_EQ(sent(a).back()[3], kept ? "phx_reply" : "phx_close") << token;
    push(a, topic, "broadcast",
         {{"type", "broadcast"}, {"event", "DATA_UPDATED"}, {"payload", json::object()}});
    // On a kept channel the broadcast is neither echoed nor acknowledged. On a closed one it draws
    // an "unmatched topic" error, the third frame.
    EXPECT_EQ(sent(a).size(), kept ? 1U : 3U) << token;
    // Each round joins as driver-a1, so without this the third round would hit the cap of two.
    hub_.disconnect(a);
  }
}

// A binary broadcast push: kind 3, the lengths of its parts, JSON encoding, the parts.
std::string binaryPush(const std::string& topic, const std::string& event,
                       const std::string& payload) {
  // The two leading lengths are 1 because the join reference "1" and the reference "3" are single
  // characters. That join reference equals the fixture's, so a valid push reaches the joined
  // channel.
  std::string bytes{3, 1, 1, static_cast<char>(topic.size()), static_cast<char>(event.size()),
                    0, 1};
  return bytes + "1" + "3" + topic + event + payload;
}

// nested(3) is "[[[]]]": valid JSON whose depth is the only thing under test.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST_F(RealtimeHub, MalformedFramesEndTheConnectionWithoutAnswer) {
  const std::string topic = "realtime:company_gps:co-a";
  // Balanced and otherwise valid, so refusal can come only from the nesting limit.
  const std::string tooDeep =
      R"({"type":"broadcast","event":"E","payload":)" + nested(400'000) + "}";
  // The first member only labels a failure. An object, a short array and wrongly typed elements
  // are all valid JSON that still is no message.
  const std::pair<const char*, std::string> texts[] = {
      {"empty", ""},
      {"an object", "{}"},
      {"two elements", "[1,2]"},
      {"not JSON", "not json"},
      {"a number for a topic", R"([null,null,5,6,7])"},
      {"a number for a ref", R"([null,5,"phoenix","heartbeat",{}])"},
      {"a broadcast nested 400,000 deep",
       std::string(R"(["1","2","realtime:company_gps:co-a","broadcast",)") + tooDeep + "]"},
  };
  // Frames with zero bytes are written as brace lists, since a string literal would end at the
  // first zero. C0 AF is an overlong slash, and ED A0 80 decodes to the surrogate U+D800.
  const std::pair<const char*, std::string> binaries[] = {
      {"shorter than its header", std::string{3, 1, 1}},
      {"another kind", std::string{7, 0, 0, 0, 0, 0, 1}},
      {"a topic that is not UTF-8", binaryPush("realtime:\xff\xfe", "E", "{}")},
      {"an event that is not UTF-8", binaryPush(topic, "\xc0\xaf", "{}")},
      {"a surrogate in the topic", binaryPush("realtime:\xed\xa0\x80", "E", "{}")},
      {"a payload that is not JSON", binaryPush(topic, "E", "{")},
      {"a payload nested 400,000 deep", binaryPush(topic, "E", nested(400'000))},
  };
  const auto a = open();
  // The sender is properly joined, so the frames must fail on their own form and not for want of a
  // channel.
  join(a, topic, "token-a1");
  const auto listener = open();
  join(listener, topic, "token-a2");
  for (const auto& [name, text] : texts) {
    EXPECT_EQ(hub_.receiveText(a, text), Frame::Malformed) << name;
  }
  for (const auto& [name, bytes] : binaries) {
    EXPECT_EQ(hub_.receiveBinary(a, bytes), Frame::Malformed) << name;
  }
  // A malformed frame gets no reply; the return value is the only signal. The hub itself leaves
  // the socket connected, which lets one socket try them all.
  EXPECT_EQ(sent(a).size(), 1U) << "only the join was answered";
  EXPECT_EQ(sent(listener).size(), 1U) << "nothing was relayed";
  // The same frames from a socket that never joined, with no token at all, do no harm either.
  const auto stranger = open();
  EXPECT_EQ(hub_.receiveBinary(stranger, binaryPush("realtime:\xff", "E", "{}")), Frame::Malformed);
  EXPECT_TRUE(sent(stranger).empty());
}

TEST_F(RealtimeHub, NestingUpToTheBodyLimitIsRelayed) {
  const std::string topic = "realtime:company_gps:co-a";
  const auto a = open();
  const auto b = open();
  join(a, topic, "token-a1");
  join(b, topic, "token-a2");
  // A binary push's payload is held to the body limit on its own, as a request body is.
  EXPECT_EQ(hub_.receiveBinary(a, binaryPush(topic, "E", nested(64))), Frame::Handled);
  ASSERT_EQ(sent(b).size(), 2U);
  EXPECT_EQ(sent(b).back()[4]["event"], "E");
  EXPECT_EQ(hub_.receiveBinary(a, binaryPush(topic, "E", nested(65))), Frame::Malformed);
  // The count is unchanged from the accepted push, so the deeper one was not relayed.
  EXPECT_EQ(sent(b).size(), 2U);
}

TEST_F(RealtimeHub, JoinsWithConfigsOfTheWrongTypesAreRefused) {
  const std::string topic = "realtime:company_control:co-a";
  // The token is valid wherever the payload is an object, so these joins get past authorisation
  // and fail on the config. The last two fail earlier, before a token is looked for.
  const std::vector<std::pair<json, std::string>> cases{
      {{{"access_token", "token-a1"}, {"config", "x"}}, "malformed config"},
      {{{"access_token", "token-a1"}, {"config", {{"broadcast", 1}}}}, "malformed config"},
      {{{"access_token", "token-a1"}, {"config", {{"broadcast", {{"self", "yes"}}}}}},
       "malformed config"},
      {{{"access_token", "token-a1"}, {"config", {{"broadcast", {{"ack", 3}}}}}},
       "malformed config"},
      {{{"access_token", "token-a1"}, {"config", {{"postgres_changes", {{"a", 1}}}}}},
       "malformed config"},
      {"x", "malformed join"},
      {json::array({"token-a1"}), "malformed join"},
  };
  const auto a = open();
  for (const auto& [payload, reason] : cases) {
    // All attempts share one socket: a refused join neither closes it nor takes a place under the
    // cap.
    push(a, topic, "phx_join", payload, "1");
    EXPECT_EQ(sent(a).back()[4]["status"], "error") << payload;
    EXPECT_EQ(sent(a).back()[4]["response"]["reason"], reason) << payload;
  }
  // Absent or null parts take their defaults, and the socket goes on working.
  push(a, topic, "phx_join",
       {{"access_token", "token-a1"}, {"config", {{"broadcast", nullptr}, {"presence", 1}}}}, "1");
  // A null broadcast falls back to an empty object, and join does not read "presence", so its odd
  // type is no error.
  EXPECT_EQ(sent(a).back()[4]["status"], "ok");
}

TEST_F(RealtimeHub, NoticesReachOnlyThoseWhoMayReadTheRow) {
  const std::string topic = "realtime:zv_db_co-a";
  const auto config = dbConfig("invoices", "company_id=eq.co-a");
  const auto own = open();
  const auto colleague = open();
  const auto manager = open();
  // All three joins succeed with the same binding, leaving the row rule as the only difference
  // between them.
  join(own, topic, "token-a1", config);
  join(colleague, topic, "token-a2", config);
  join(manager, topic, "token-am", config);

  // The id begins with "driver-a1-", so the prefix rule admits driver-a1 and not driver-a2; the
  // manager passes by role.
  hub_.announce({"co-a", "invoices", "INSERT", {{"id", "driver-a1-invoice"}}, 0});

  ASSERT_EQ(sent(own).size(), 2U);
  EXPECT_EQ(sent(own).back()[4]["data"]["record"]["id"], "driver-a1-invoice");
  // Hidden rows are skipped silently, leaving just the join reply.
  EXPECT_EQ(sent(colleague).size(), 1U) << "a colleague hears nothing of it";
  ASSERT_EQ(sent(manager).size(), 2U);
  EXPECT_EQ(sent(manager).back()[4]["data"]["record"]["id"], "driver-a1-invoice");
}

TEST_F(RealtimeHub, AUserHoldsChannelsOnAtMostTheCapOfSockets) {
  const std::string topic = "realtime:company_control:co-a";
  const auto first = open();
  const auto second = open();
  const auto third = open();
  EXPECT_EQ(join(first, topic, "token-a1")[4]["status"], "ok");
  // More channels on a socket already counted cost nothing.
  EXPECT_EQ(join(first, "realtime:company_gps:co-a", "token-a1")[4]["status"], "ok");
  // A different token for the same user id fills the second place, since the count goes by user
  // and not by token.
  EXPECT_EQ(join(second, topic, "token-a1-again")[4]["status"], "ok");
  // Two sockets are already held, which equals the cap, so the third is refused although its token
  // is valid.
  const auto refused = join(third, topic, "token-a1");
  EXPECT_EQ(refused[4]["status"], "error");
  EXPECT_EQ(refused[4]["response"]["reason"], "too many connections for this user");
  // Another user is not held back, and a socket that ends gives its place back.
  EXPECT_EQ(join(open(), topic, "token-a2")[4]["status"], "ok");
  hub_.disconnect(first);
  // Disconnecting the first socket gave up both its channels and its one place, so the socket
  // refused before can now join.
  EXPECT_EQ(join(third, topic, "token-a1")[4]["status"], "ok");
}

}  // namespace
}  // namespace zelvora::backend::realtime
