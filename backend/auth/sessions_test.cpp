/*
 * Runs the session issuer against an in-memory database and a clock the test moves by hand. The
 * fixture adds a company with a driver, and most cases start a session for that driver, advance
 * the clock and refresh. Refusals are compared by the code in front of the message, while the
 * sign-out case looks at the session rows themselves. Since time moves only when a case says so,
 * the limits can be tested to the millisecond.
 */
#include "backend/auth/sessions.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::auth {
namespace {

constexpr std::int64_t kStart = 1'740'000'000'000;

class SessionsTest : public ::testing::Test {
 protected:
  void SetUp() override { company_ = testing::addCompany(db_, "a"); }

  store::UserState driver() const { return {company_.driverId, "a", "driver", true}; }

  // Without a started session the cases have nothing to test, so value() is taken even after the
  // failed expectation is reported.
  IssuedTokens started() {
    auto tokens = issuer_.start(db_, driver(), {"device", "windows_web", "1.0.0"});
    EXPECT_TRUE(tokens.ok());
    return tokens.value();
  }

  // Cuts the message at its first colon: "user_banned: User is banned" gives "user_banned". An
  // unexpected success returns "accepted", so the caller's comparison fails too instead of reading
  // an error that is not there.
  std::string refusalCode(const Result<IssuedTokens>& result) {
    EXPECT_FALSE(result.ok());
    if (result.ok()) return "accepted";
    EXPECT_EQ(faultOf(result.error()), Fault::Rejected) << result.error().message;
    return result.error().message.substr(0, result.error().message.find(':'));
  }

  store::Database db_ = testing::memoryDatabase();
  testing::TestCompany company_;
  std::int64_t now_ = kStart;
  // The lambda reads now_ at each call, so raising now_ in a case moves the issuer's clock as
  // well.
  SessionIssuer issuer_{"0123456789abcdef0123456789abcdef", [this] { return now_; }};
};

TEST_F(SessionsTest, StartsWithAnHourLongAccessToken) {
  const auto tokens = started();
  EXPECT_EQ(tokens.expiresAt, kStart / 1000 + kAccessTokenSeconds);
  // Verification takes seconds, hence the division of the start time.
  auto claims = verifyAccessToken(tokens.accessToken, issuer_.secret(), kStart / 1000);
  ASSERT_TRUE(claims.ok());
  EXPECT_EQ(claims.value().userId, company_.driverId);
  EXPECT_EQ(claims.value().companyId, "a");
  // Only a hash of the refresh token is stored.
  auto stored = db_.column("SELECT token_hash FROM refresh_tokens");
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored.value().size(), 1U);
  EXPECT_NE(std::get<std::string>(stored.value()[0]), tokens.refreshToken);
}

TEST_F(SessionsTest, RotatesOnEveryRefresh) {
  const auto first = started();
  // A second later the expiry must have moved on too, as it counts from the refresh and not from
  // the sign-in.
  now_ += 1000;
  auto second = issuer_.refresh(db_, first.refreshToken);
  ASSERT_TRUE(second.ok());
  EXPECT_NE(second.value().refreshToken, first.refreshToken);
  EXPECT_EQ(second.value().expiresAt, now_ / 1000 + kAccessTokenSeconds);
  now_ += 1000;
  auto third = issuer_.refresh(db_, second.value().refreshToken);
  ASSERT_TRUE(third.ok());
  EXPECT_NE(third.value().refreshToken, second.value().refreshToken);
}

TEST_F(SessionsTest, RepeatsALostAnswerWithinTheWindowOnly) {
  const auto first = started();
  auto second = issuer_.refresh(db_, first.refreshToken);
  ASSERT_TRUE(second.ok());

  // Exactly at the end of the window the repeat still passes; the one extra millisecond below tips
  // it over.
  now_ += kRefreshRetryWindowMs;
  auto repeated = issuer_.refresh(db_, first.refreshToken);
  ASSERT_TRUE(repeated.ok());
  EXPECT_EQ(repeated.value().refreshToken, second.value().refreshToken);

  now_ += 1;
  EXPECT_EQ(refusalCode(issuer_.refresh(db_, first.refreshToken)), "refresh_token_already_used");
}

TEST_F(SessionsTest, RefusesTheSpentTokenOnceItsSuccessorWasUsed) {
  const auto first = started();
  auto second = issuer_.refresh(db_, first.refreshToken);
  ASSERT_TRUE(second.ok());
  // Spending the successor sets its own rotation time, which rules out a repeat of the first token
  // although no time has passed.
  ASSERT_TRUE(issuer_.refresh(db_, second.value().refreshToken).ok());
  EXPECT_EQ(refusalCode(issuer_.refresh(db_, first.refreshToken)), "refresh_token_already_used");
}

TEST_F(SessionsTest, ForgetsSpentTokensAfterTheWindow) {
  auto token = started().refreshToken;
  for (int i = 0; i < 5; ++i) {
    // Each step is 120 s, twice the window, so the token spent in the previous round is already
    // past the cutoff when the next refresh cleans up.
    now_ += 2 * kRefreshRetryWindowMs;
    auto next = issuer_.refresh(db_, token);
    ASSERT_TRUE(next.ok());
    token = next.value().refreshToken;
  }
  auto kept = db_.column("SELECT count(*) FROM refresh_tokens");
  ASSERT_TRUE(kept.ok());
  // At most the token just spent and its unspent successor may remain; without the clean-up there
  // would be six rows after five refreshes.
  EXPECT_LE(std::get<std::int64_t>(kept.value()[0]), 2);
}

TEST_F(SessionsTest, RefusesUnknownEndedAndDeactivated) {
  EXPECT_EQ(refusalCode(issuer_.refresh(db_, "no-such-token")), "refresh_token_not_found");

  const auto ended = started();
  ASSERT_TRUE(store::revokeSessions(db_, company_.driverId, "", store::SignOutScope::Global).ok());
  EXPECT_EQ(refusalCode(issuer_.refresh(db_, ended.refreshToken)), "refresh_token_not_found");

  const auto deactivated = started();
  // The session stays unrevoked, so the refresh gets past the session check and is stopped by the
  // user's state.
  testing::execute(db_, "UPDATE user_profiles SET is_active = 0 WHERE id = 'a-driver'");
  EXPECT_EQ(refusalCode(issuer_.refresh(db_, deactivated.refreshToken)), "user_banned");
}

TEST_F(SessionsTest, SignsOutOneOrAllOrTheOtherSessions) {
  // The session id is not part of the issued tokens, so it is read back out of the signed access
  // token.
  const auto sessionOf = [&](const IssuedTokens& tokens) {
    return verifyAccessToken(tokens.accessToken, issuer_.secret(), now_ / 1000).value().sessionId;
  };
  const auto live = [&](const IssuedTokens& tokens) {
    return !store::findSession(db_, sessionOf(tokens)).value()->revoked;
  };
  const auto one = started();
  const auto two = started();
  const auto three = started();
  ASSERT_TRUE(
      store::revokeSessions(db_, company_.driverId, sessionOf(one), store::SignOutScope::Local)
          .ok());
  EXPECT_FALSE(live(one));
  EXPECT_TRUE(live(two));
  // Session one has already ended, so session three is the one this call must end, while two, the
  // one named, must survive.
  ASSERT_TRUE(
      store::revokeSessions(db_, company_.driverId, sessionOf(two), store::SignOutScope::Others)
          .ok());
  EXPECT_TRUE(live(two));
  EXPECT_FALSE(live(three));
}

}  // namespace
}  // namespace zelvora::backend::auth
