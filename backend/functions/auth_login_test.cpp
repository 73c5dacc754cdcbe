/*
 * Runs the sign-in function against an in-memory database holding one company, covering its
 * answers, its refusals and its throttling. Requests go in as JSON through a helper, and replies
 * are inspected for status, delay and continuation without a server or real waiting. A test that
 * wants a postponed check calls the continuation itself. The clock stands still, so expected waits
 * are exact numbers.
 */
#include "backend/functions/auth_login.h"

#include <gtest/gtest.h>

#include <vector>

#include "backend/auth/password.h"
#include "backend/store/accounts.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::functions {
namespace {

using nlohmann::json;

constexpr std::int64_t kNow = 1'740'000'000'000;

class AuthLoginTest : public ::testing::Test {
 protected:
  // Password hashing is slow by design, so one hash is made for the whole suite and stored for
  // each account in SetUp.
  static void SetUpTestSuite() {
    auto made = auth::hashPassword("right-password");
    ASSERT_TRUE(made.ok());
    hash_ = made.value();
  }

  // googletest builds a new fixture for each test, so the database and the throttle's counts start
  // afresh and a test may change rows freely.
  void SetUp() override {
    company_ = testing::addCompany(db_, "a");
    for (const auto& id : {company_.managerId, company_.driverId, company_.otherDriverId}) {
      ASSERT_TRUE(store::setPassword(db_, id, hash_).ok());
    }
    testing::execute(db_, "UPDATE user_profiles SET phone = '0933123456' WHERE id = 'a-driver'");
  }

  // The peer stands for the client's address, which the throttle counts separately; tests pass
  // another one to act as a second client.
  http::Reply login(const json& body, const std::string& peer = "127.0.0.1") {
    http::Request request;
    request.method = "POST";
    request.body = body.dump();
    request.peer = peer;
    return authLogin(request, db_, context_);
  }

  static json body(const std::string& identifier, const std::string& password,
                   const std::string& portal = "customer") {
    return {{"identifier", identifier},  {"password", password},
            {"portal", portal},          {"device_fingerprint", "zv-customer-test"},
            {"platform", "windows_web"}, {"app_version", "1.0.0"}};
  }

  static json answer(const http::Reply& reply) { return json::parse(reply.response.body); }

  static std::string hash_;
  store::Database db_ = testing::memoryDatabase();
  testing::TestCompany company_;
  // The session issuer's clock reads this member through the captured fixture. No test advances
  // it, so successive waits are all measured from the same moment.
  std::int64_t now_ = kNow;
  auth::AuthContext context_{
      "sb_publishable_test",
      auth::SessionIssuer("0123456789abcdef0123456789abcdef", [this] { return now_; })};
};

std::string AuthLoginTest::hash_;

TEST_F(AuthLoginTest, AnswersTheSessionTheProfileAndTheCompany) {
  // The upper-case name also shows that the identifier is normalised before the lookup.
  const auto reply = login(body("A-D", "right-password"));
  ASSERT_EQ(reply.response.status, 200) << reply.response.body;
  EXPECT_EQ(reply.delay.count(), 0);
  const auto data = answer(reply);
  EXPECT_EQ(data["ok"], true);
  EXPECT_EQ(data["user"]["id"], company_.driverId);
  EXPECT_EQ(data["user"]["role"], "driver");
  EXPECT_EQ(data["company"]["id"], "a");
  // Expiry is in seconds while the clock is in milliseconds: 1,740,000,000 plus an hour gives
  // 1,740,003,600.
  EXPECT_EQ(data["session"]["expires_at"], kNow / 1000 + 3600);
  EXPECT_EQ(data["session"]["user"]["id"], company_.driverId);
  auto claims = auth::verifyAccessToken(data["session"]["access_token"].get<std::string>(),
                                        context_.sessions.secret(), kNow / 1000);
  ASSERT_TRUE(claims.ok());
  // A token that verifies is not enough; the session it names must also have been stored.
  auto session = store::findSession(db_, claims.value().sessionId);
  ASSERT_TRUE(session.ok());
  EXPECT_TRUE(session.value().has_value());
}

TEST_F(AuthLoginTest, TakesThePhoneNumberInArabicOrLatinDigits) {
  EXPECT_EQ(answer(login(body("0933123456", "right-password")))["user"]["id"], company_.driverId);
  // Arabic-Indic digits here and the Persian forms on the next line have different UTF-8 lead
  // bytes, so each goes through its own branch of the normalising.
  EXPECT_EQ(answer(login(body("٠٩٣٣١٢٣٤٥٦", "right-password")))["user"]["id"], company_.driverId);
  EXPECT_EQ(answer(login(body("۰۹۳۳۱۲۳۴۵۶", "right-password")))["user"]["id"], company_.driverId);
}

TEST_F(AuthLoginTest, RefusesWrongPasswordsAndUnknownNamesAlike) {
  const auto wrong = login(body("a-d", "wrong-password"));
  const auto unknown = login(body("nobody", "right-password"));
  for (const auto* reply : {&wrong, &unknown}) {
    EXPECT_EQ(reply->response.status, 401);
    EXPECT_EQ(reply->delay, context_.signInFailureDelay);
    EXPECT_FALSE(reply->then);
    EXPECT_EQ(answer(*reply)["error"]["code"], "INVALID_CREDENTIALS");
  }
  // The whole bodies are compared, since any difference would reveal which names exist.
  EXPECT_EQ(wrong.response.body, unknown.response.body);
}

// Two matches count as none, even with the right password for both. The user name is still unique,
// so the same person can sign in with it.
TEST_F(AuthLoginTest, RefusesAPhoneNumberSharedByTwoAccounts) {
  testing::execute(db_, "UPDATE user_profiles SET phone = '0933123456' WHERE id = 'a-driver2'");
  EXPECT_EQ(login(body("0933123456", "right-password")).response.status, 401);
  EXPECT_EQ(login(body("a-d2", "right-password")).response.status, 200);
}

TEST_F(AuthLoginTest, RefusesDisabledAccountsOnlyToWhoKnowsThePassword) {
  testing::execute(db_, "UPDATE user_profiles SET is_active = 0 WHERE id = 'a-driver'");
  const auto disabled = login(body("a-d", "right-password"));
  EXPECT_EQ(disabled.response.status, 403);
  EXPECT_EQ(answer(disabled)["error"]["code"], "ACCOUNT_DISABLED");
  // With a wrong password the disabled account answers like any other, so its state stays hidden.
  EXPECT_EQ(login(body("a-d", "wrong-password")).response.status, 401);
}

TEST_F(AuthLoginTest, KeepsEachPortalToItsRoles) {
  const auto onAdminPortal = login(body("a-m", "right-password", "admin"));
  EXPECT_EQ(onAdminPortal.response.status, 403);
  EXPECT_EQ(answer(onAdminPortal)["error"]["code"], "PORTAL_NOT_ALLOWED");
  // The same account changes role between the two halves, so each portal is tested against the
  // role it must refuse.
  testing::execute(db_, "UPDATE user_profiles SET role = 'super_admin' WHERE id = 'a-manager'");
  const auto adminOnCustomer = login(body("a-m", "right-password"));
  EXPECT_EQ(adminOnCustomer.response.status, 403);
  EXPECT_EQ(answer(adminOnCustomer)["error"]["code"], "PORTAL_NOT_ALLOWED");
}

// The password is right and the account active, so only the company's deletion mark can cause this
// refusal.
TEST_F(AuthLoginTest, RefusesAccountsOfARemovedCompany) {
  testing::execute(db_, "UPDATE companies SET deleted_at = '2025-01-01T00:00:00.000Z'");
  const auto reply = login(body("a-d", "right-password"));
  EXPECT_EQ(reply.response.status, 403);
  EXPECT_EQ(answer(reply)["error"]["code"], "COMPANY_UNAVAILABLE");
}

TEST_F(AuthLoginTest, SlowsDownRepeatedGuessesWithoutHoldingAWorker) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login(body("a-d", "guess")).response.status, 401);
  // The different case and trailing space normalise to the same identifier, so this counts as the
  // fourth guess and is the first to wait.
  auto held = login(body("A-D ", "guess"));
  EXPECT_EQ(held.delay.count(), 1000);
  ASSERT_TRUE(held.then);
  EXPECT_EQ(held.then(db_).response.status, 401);

  auto later = login(body("a-d", "right-password"));
  // The fourth guess took the slot at 1000 ms and the next gap is 2000 ms, hence 3000 from the
  // unmoved clock.
  EXPECT_EQ(later.delay.count(), 3000);
  ASSERT_TRUE(later.then);
  EXPECT_EQ(later.then(db_).response.status, 200);
  // A success clears the slow-down.
  EXPECT_EQ(login(body("a-d", "guess")).delay, context_.signInFailureDelay);
}

TEST_F(AuthLoginTest, HeldGuessesThatAreDroppedAndGuessesElsewhereKeepTheUserWaitingNoLonger) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(login(body("a-d", "guess")).response.status, 401);
  // Guesses whose clients left before their slot: their replies are dropped unanswered.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(login(body("a-d", "guess")).delay.count(), 1000);
  // As many guesses from another address leave this one's next slot where it was.
  for (int i = 0; i < 6; ++i) (void)login(body("a-d", "guess"), "127.0.0.2");
  auto real = login(body("a-d", "right-password"));
  EXPECT_EQ(real.delay.count(), 1000);
  ASSERT_TRUE(real.then);
  EXPECT_EQ(real.then(db_).response.status, 200);
  // A third address has no failures of its own and is checked without waiting, despite the guesses
  // made from the other two.
  const auto elsewhere = login(body("a-d", "right-password"), "127.0.0.3");
  EXPECT_EQ(elsewhere.delay.count(), 0);
  EXPECT_EQ(elsewhere.response.status, 200);
}

TEST_F(AuthLoginTest, RefusesAtOnceAGuessThatWouldWaitTooLong) {
  // Keeping the replies keeps their bookings. If they were dropped as in the test above, the wait
  // would not grow beyond 1000.
  std::vector<http::Reply> waiting;
  // The free guesses are checked at once and answered after the failure delay.
  const std::int64_t checked = context_.signInFailureDelay.count();
  // After three guesses without a wait, the gaps double: 1000, 2000, 4000 and 8000 add up to slots
  // at 1000, 3000, 7000 and 15000.
  for (const std::int64_t wait : {checked, checked, checked, std::int64_t{1000}, std::int64_t{3000},
                                  std::int64_t{7000}, std::int64_t{15000}}) {
    waiting.push_back(login(body("a-d", "guess")));
    EXPECT_EQ(waiting.back().delay.count(), wait);
  }
  const auto refused = login(body("a-d", "guess"));
  EXPECT_EQ(refused.response.status, 429);
  EXPECT_EQ(answer(refused)["error"]["code"], "TOO_MANY_ATTEMPTS");
  EXPECT_EQ(refused.response.header("Retry-After"), "1");
  EXPECT_EQ(refused.delay.count(), 0);
  // A refusal has neither delay nor continuation, so it is answered at once and leaves nothing to
  // run later.
  EXPECT_FALSE(refused.then);
}

TEST_F(AuthLoginTest, RefusesMalformedRequests) {
  http::Request notJson;
  notJson.body = "{identifier";
  EXPECT_EQ(authLogin(notJson, db_, context_).response.status, 400);
  // The cases are a missing field on either side, an identifier that is blank after trimming, one
  // that is not a string, an unknown portal, and a password above the limit of 1024 bytes.
  for (const auto& bad :
       {json{{"identifier", "a-d"}}, json{{"password", "x"}},
        json{{"identifier", "  "}, {"password", "x"}}, json{{"identifier", 5}, {"password", "x"}},
        body("a-d", "right-password", "back-office"), body("a-d", std::string(2000, 'x'))}) {
    const auto reply = login(bad);
    EXPECT_EQ(reply.response.status, 400) << bad.dump();
    EXPECT_EQ(answer(reply)["error"]["code"], "INVALID_REQUEST");
  }
}

TEST(NormalizedIdentifier, TrimsLowersAndLatinisesDigits) {
  EXPECT_EQ(normalizedIdentifier("  Driver1A \t"), "driver1a");
  EXPECT_EQ(normalizedIdentifier("٠٩٣٣"), "0933");
  // The third letter starts with the same byte as the Arabic-Indic digits, 0xD9, but its second
  // byte 0x85 is outside their range, so the name comes through unchanged.
  EXPECT_EQ(normalizedIdentifier("سامر"), "سامر");
  EXPECT_EQ(normalizedIdentifier("   "), "");
}

}  // namespace
}  // namespace zelvora::backend::functions
