/*
 * Runs the manager-drivers function against an in-memory database, with a token obtained through
 * the real sign-in function. The fixture gives the manager a password, signs in and keeps the
 * token, which call() then puts on each request. One test follows a creation through to the stored
 * login, the other goes through a table of refusals.
 */
#include "backend/functions/manager_drivers.h"

#include <gtest/gtest.h>

#include "backend/auth/password.h"
#include "backend/functions/auth_login.h"
#include "backend/store/accounts.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::functions {
namespace {

using nlohmann::json;

class ManagerDriversTest : public ::testing::Test {
 protected:
  // The password has to be stored before authLogin is called, as the sign-in checks it. The ASSERT
  // on the answer stops the setup before the token is read from a failed reply.
  void SetUp() override {
    company_ = testing::addCompany(db_, "a");
    auto hash = auth::hashPassword("right-password");
    ASSERT_TRUE(hash.ok());
    ASSERT_TRUE(store::setPassword(db_, company_.managerId, hash.value()).ok());
    http::Request login;
    login.method = "POST";
    login.body = json{{"identifier", "a-m"},       {"password", "right-password"},
                      {"portal", "customer"},      {"device_fingerprint", "zv-test"},
                      {"platform", "windows_web"}, {"app_version", "1.0.0"}}
                     .dump();
    const auto answer = json::parse(authLogin(login, db_, context_).response.body);
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    token_ = answer["session"]["access_token"].get<std::string>();
  }

  std::pair<int, json> call(const json& body) {
    http::Request request;
    request.method = "POST";
    request.headers.emplace_back("authorization", "Bearer " + token_);
    request.body = body.dump();
    const auto response = managerDrivers(request, db_, context_);
    return {response.status, json::parse(response.body)};
  }

  // A body that should be accepted for company "a"; cases change one thing in it to provoke one
  // refusal.
  static json creation(const std::string& username) {
    return {{"action", "create"},   {"company_id", "a"},        {"full_name", "New driver"},
            {"username", username}, {"password", "van-pass-1"}, {"vehicle_name", "Van"}};
  }

  store::Database db_ = testing::memoryDatabase();
  testing::TestCompany company_;
  std::string token_;
  // The issuer's clock is fixed, so the outcome does not depend on when the test runs.
  auth::AuthContext context_{
      "sb_publishable_test",
      auth::SessionIssuer("0123456789abcdef0123456789abcdef", [] { return 1'740'000'000'000; })};
};

TEST_F(ManagerDriversTest, CreatesADriverOfTheOwnCompany) {
  const auto [status, answer] = call(creation("new.driver"));
  ASSERT_EQ(status, 200) << answer.dump();
  EXPECT_EQ(answer["driver"]["role"], "driver");
  EXPECT_EQ(answer["driver"]["company_id"], "a");
  EXPECT_EQ(answer["driver"]["vehicle_name"], "Van");
  // Looks the driver up the way creation checks for taken names, and verifies the password against
  // the stored hash.
  auto candidates = store::findLoginCandidates(db_, "new.driver");
  ASSERT_TRUE(candidates.ok());
  ASSERT_EQ(candidates.value().size(), 1u);
  EXPECT_TRUE(auth::verifyPassword("van-pass-1", candidates.value()[0].passwordHash));
}

TEST_F(ManagerDriversTest, RefusesWhatTheCompanyOrTheRulesDoNotAllow) {
  struct Case {
    const char* name;
    const char* sql;
    json body;
    int status;
    const char* code;
  };
  // The cases share one database and run in order. "SELECT 1" changes nothing, while the UPDATE
  // that switches creation off stays in force, so a case that needs creation allowed must stand
  // before it. "A-D" comes first, so it can clash just with an account made by the setup.
  const Case cases[] = {
      {"name taken", "SELECT 1", creation("A-D"), 409, "USERNAME_TAKEN"},
      {"bad name", "SELECT 1", creation("a b"), 400, "VALIDATION_ERROR"},
      {"short password", "SELECT 1",
       [] {
         // Three bytes, below the minimum of six; the name is valid, so the password alone causes
         // the refusal.
         auto body = creation("fine.name");
         body["password"] = "123";
         return body;
       }(),
       400, "VALIDATION_ERROR"},
      {"creation disabled", "UPDATE companies SET allow_manager_create_drivers = 0",
       creation("fine.name"), 403, "DRIVER_CREATION_DISABLED"},
      {"unknown action", "SELECT 1", json{{"action", "delete"}, {"company_id", "a"}}, 400,
       "INVALID_ACTION"},
      {"driver of nobody", "SELECT 1",
       json{{"action", "update"}, {"company_id", "a"}, {"driver_id", "a-manager"}}, 404,
       "DRIVER_NOT_FOUND"},
  };
  for (const auto& c : cases) {
    testing::execute(db_, c.sql);
    const auto [status, answer] = call(c.body);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(answer["error"]["code"], c.code) << c.name;
  }
  // Two refused cases used this name, so a count of zero shows that neither left a row behind.
  auto count = db_.column("SELECT COUNT(*) FROM user_profiles WHERE username = 'fine.name'");
  EXPECT_EQ(std::get<std::int64_t>(count.value().front()), 0);
}

}  // namespace
}  // namespace zelvora::backend::functions
