/*
 * Runs the bearer-token path against an in-memory database with two companies and one live
 * session, s1, of company a's driver. Tokens come from the real signer and are tried as they are,
 * after edits to the stored rows, or with claims that don't match those rows, to show that a
 * correct signature alone isn't enough. The last test works on whole requests and separates
 * anonymous callers from refused ones.
 */
#include "backend/auth/principal.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"
#include "backend/store/accounts.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::auth {
namespace {

constexpr std::string_view kSecret = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kKey = "sb_publishable_test";
constexpr std::int64_t kNow = 1'740'000'000;

class PrincipalTest : public ::testing::Test {
 protected:
  // Also called by hand for each refused case, so it must be able to start from an empty database.
  void SetUp() override {
    a_ = testing::addCompany(db_, "a");
    testing::addCompany(db_, "b");
    ASSERT_TRUE(store::createSession(db_, {"s1", a_.driverId, "", "", ""}).ok());
  }

  // The role claim is driver whatever the user, as principalFromToken takes the role from the
  // database.
  std::string tokenFor(std::string userId, std::string company, std::string session = "s1") {
    return signAccessToken({std::move(userId), std::move(session), std::move(company), "driver",
                            kNow - 5, kNow + 3595},
                           kSecret);
  }

  http::Request withAuthorization(std::string value) {
    http::Request request;
    request.headers.emplace_back("authorization", std::move(value));
    return request;
  }

  store::Database db_ = testing::memoryDatabase();
  testing::TestCompany a_;
};

TEST_F(PrincipalTest, NamesTheUserOfALiveSession) {
  auto principal = principalFromToken(db_, tokenFor(a_.driverId, "a"), kSecret, kNow);
  ASSERT_TRUE(principal.ok()) << principal.error().message;
  EXPECT_EQ(principal.value().userId, a_.driverId);
  EXPECT_EQ(principal.value().companyId, "a");
  EXPECT_TRUE(principal.value().isDriver());
  EXPECT_TRUE(principal.value().isActive);
}

// The token still says driver and must neither keep the old role nor hide the deactivation. A
// deactivated user is still named, so ok() stays true.
TEST_F(PrincipalTest, TakesTheRoleAndStateFromTheDatabaseNotTheToken) {
  testing::execute(
      db_, "UPDATE user_profiles SET role = 'manager', is_active = 0 WHERE id = 'a-driver'");
  auto principal = principalFromToken(db_, tokenFor(a_.driverId, "a"), kSecret, kNow);
  ASSERT_TRUE(principal.ok());
  EXPECT_TRUE(principal.value().isManager());
  EXPECT_FALSE(principal.value().isActive);
}

TEST_F(PrincipalTest, RefusesTokensThatNoLongerNameAUser) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::string token;
    Fault expected;
  };
  // Tokens are signed while this table is built, before the database is replaced, so they rely on
  // addCompany giving the same ids each time. A company mismatch is InvalidToken; a session or
  // user that is gone is SessionEnded.
  std::vector<Case> cases = {
      {"a token for another company", [] {}, tokenFor(a_.driverId, "b"), Fault::InvalidToken},
      {"the user moved to another company",
       [&] {
         testing::execute(db_, "UPDATE user_profiles SET company_id = 'b' WHERE id = 'a-driver'");
       },
       tokenFor(a_.driverId, "a"), Fault::InvalidToken},
      {"an unknown session", [] {}, tokenFor(a_.driverId, "a", "s-unknown"), Fault::SessionEnded},
      {"another user's session", [] {}, tokenFor(a_.managerId, "a"), Fault::SessionEnded},
      {"a signed-out session",
       [&] {
         // A failed ASSERT in a lambda leaves only the lambda: the test is marked as failed, but
         // the loop goes on.
         ASSERT_TRUE(
             store::revokeSessions(db_, a_.driverId, "s1", store::SignOutScope::Local).ok());
       },
       tokenFor(a_.driverId, "a"), Fault::SessionEnded},
      {"a deleted user",
       [&] {
         testing::execute(db_,
                          "UPDATE user_profiles SET deleted_at = '2025-01-01T00:00:00.000Z'"
                          " WHERE id = 'a-driver'");
       },
       tokenFor(a_.driverId, "a"), Fault::SessionEnded},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database keeps one case's change, such as the deleted user, from causing the next
    // refusal. The lambdas reach db_ through the fixture and so act on the new one.
    db_ = testing::memoryDatabase();
    SetUp();
    c.change();
    auto principal = principalFromToken(db_, c.token, kSecret, kNow);
    ASSERT_FALSE(principal.ok());
    EXPECT_EQ(faultOf(principal.error()), c.expected) << principal.error().message;
  }
}

TEST_F(PrincipalTest, ReadsTheAuthorizationHeader) {
  auto anonymous = authenticate(db_, http::Request{}, kKey, kSecret, kNow);
  ASSERT_TRUE(anonymous.ok());
  EXPECT_FALSE(anonymous.value().has_value());

  auto keyAsBearer =
      authenticate(db_, withAuthorization("Bearer " + std::string(kKey)), kKey, kSecret, kNow);
  ASSERT_TRUE(keyAsBearer.ok());
  EXPECT_FALSE(keyAsBearer.value().has_value());

  auto signedIn = authenticate(db_, withAuthorization("Bearer " + tokenFor(a_.driverId, "a")), kKey,
                               kSecret, kNow);
  ASSERT_TRUE(signedIn.ok());
  ASSERT_TRUE(signedIn.value().has_value());
  EXPECT_EQ(signedIn.value()->userId, a_.driverId);

  // Basic is the wrong scheme, while Bearer alone has 6 characters and token 5, short of the 7
  // that bearerToken needs. Only not-a-token gets as far as verifyAccessToken. A header that is
  // present but unusable must be refused, not treated as anonymous.
  for (const char* header : {"Basic dXNlcjpwYXNz", "Bearer", "Bearer not-a-token", "token"}) {
    auto refused = authenticate(db_, withAuthorization(header), kKey, kSecret, kNow);
    ASSERT_FALSE(refused.ok()) << header;
    EXPECT_EQ(faultOf(refused.error()), Fault::InvalidToken) << header;
  }
}

}  // namespace
}  // namespace zelvora::backend::auth
