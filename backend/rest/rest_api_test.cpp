/*
 * Sends table requests through handleTable and checks the status, headers and body of the answer,
 * then the rows left in the database. Each test works on a database of its own with two companies,
 * a and b. The fixture's call() acts as the manager or the driver of company a, while text()
 * queries the database directly, past the row rules, to see what a request really changed. Company
 * b is there so that tests can try to reach rows outside the caller's company.
 */
#include "backend/rest/rest_api.h"

#include <gtest/gtest.h>

#include "backend/store/accounts.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::rest {
namespace {

using nlohmann::json;

// Milliseconds since the epoch, 2025-02-19T21:20:00Z. Token times are in seconds, so call()
// divides it by 1000.
constexpr std::int64_t kNow = 1'740'000'000'000;

// The members are built anew for every test, so a write in one test cannot be seen by another.
class RestApiTest : public ::testing::Test {
 protected:
  // Only company a is kept, because the tokens carry its users' ids. The session ids "sm" and "sd"
  // must match the ones the tests pass to call(). A failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    company_ = testing::addCompany(db_, "a");
    testing::addCompany(db_, "b");
    ASSERT_TRUE(store::createSession(db_, {"sm", company_.managerId, "", "", ""}).ok());
    ASSERT_TRUE(store::createSession(db_, {"sd", company_.driverId, "", "", ""}).ok());
  }

  // The session id also picks the user: "sm" is the manager and every other value falls to the
  // driver. The handler is called directly, with no server between, and the table name is passed
  // apart from the request, as handleTable expects it.
  http::Response call(const std::string& method, const std::string& table, const std::string& query,
                      const std::string& session,
                      std::vector<std::pair<std::string, std::string>> headers = {},
                      std::string body = "") {
    const auto userId = session == "sm" ? company_.managerId : company_.driverId;
    // The token runs from second 1'740'000'000 to 1'740'003'600, one hour, and is signed with the
    // secret of the same issuer that context_ holds.
    const auto token =
        auth::signAccessToken({userId, session, "a", session == "sm" ? "manager" : "driver",
                               kNow / 1000, kNow / 1000 + 3600},
                              context_.sessions.secret());
    http::Request request;
    request.method = method;
    request.query = query;
    request.headers = std::move(headers);
    request.headers.emplace_back("authorization", "Bearer " + token);
    request.body = std::move(body);
    return handleTable(request, table, db_, context_);
  }

  // Takes the first value of the result, which must be text: std::get throws on a number, so
  // queries on numeric columns cast to TEXT. An empty result throws from at(0).
  std::string text(const std::string& sql) {
    auto value = db_.column(sql);
    EXPECT_TRUE(value.ok());
    return std::get<std::string>(value.value().at(0));
  }

  store::Database db_ = testing::memoryDatabase();
  testing::TestCompany company_;
  // The issuer's clock stands still at kNow, the moment the tokens are issued, so results do not
  // depend on the day the tests run.
  auth::AuthContext context_{
      "sb_publishable_test",
      auth::SessionIssuer("0123456789abcdef0123456789abcdef", [] { return kNow; })};
};

TEST_F(RestApiTest, AnswersReadsWithContentRange) {
  // Positions in Content-Range count from 0 and include both ends, so three rows of three read
  // 0-2/3.
  const auto all =
      call("GET", "customers", "select=id&order=id", "sm", {{"prefer", "count=exact"}});
  EXPECT_EQ(all.status, 200);
  EXPECT_EQ(all.header("Content-Range"), "0-2/3");
  EXPECT_EQ(json::parse(all.body).size(), 3U);

  // One row after skipping one is position 1 of 3. The answer holds less than the counted total,
  // hence 206 instead of 200.
  const auto part = call("GET", "customers", "select=id&order=id&limit=1&offset=1", "sm",
                         {{"prefer", "count=exact"}});
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(part.header("Content-Range"), "1-1/3");

  // Without count=exact there is no total to state, and an offset past the last row is an empty
  // list, not an error. Both sides of the range then become stars.
  const auto past = call("GET", "customers", "select=id&offset=10", "sm");
  EXPECT_EQ(past.status, 200);
  EXPECT_EQ(past.header("Content-Range"), "*/*");
  EXPECT_EQ(past.body, "[]");

  // HEAD gives the same range as the matching GET, but no body.
  const auto head = call("HEAD", "customers", "select=id", "sm", {{"prefer", "count=exact"}});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Range"), "0-2/3");
  EXPECT_TRUE(head.body.empty());
}

// The object media type asks for exactly one row, answered bare instead of in a list. No row and
// several rows are refused alike with 406.
TEST_F(RestApiTest, AnswersOneObjectOrRefuses) {
  const std::pair<std::string, std::string> object = {"accept",
                                                      "application/vnd.pgrst.object+json"};
  const auto one = call("GET", "companies", "id=eq.a", "sd", {object});
  EXPECT_EQ(one.status, 200);
  EXPECT_EQ(json::parse(one.body)["id"], "a");
  EXPECT_NE(one.header("Content-Type")->find("vnd.pgrst.object"), std::string::npos);
  // Company b is in the database, but the driver of a cannot see it, so the filter finds no row
  // and the answer is 406, not 403.
  EXPECT_EQ(call("GET", "companies", "id=eq.b", "sd", {object}).status, 406);
  EXPECT_EQ(call("GET", "customers", "", "sm", {object}).status, 406);
}

// The filter matches every customer of company a, which is more than the one object asked for. The
// refusal must also undo the update, so the stored names are compared before and after.
TEST_F(RestApiTest, RollsBackASingleObjectWriteThatTouchesSeveralRows) {
  // Joining all names into one text lets a single comparison notice a change in any of the rows.
  const auto before = text("SELECT group_concat(name) FROM customers WHERE company_id = 'a'");
  const auto refused =
      call("PATCH", "customers", "company_id=eq.a", "sm",
           {{"accept", "application/vnd.pgrst.object+json"}, {"prefer", "return=representation"}},
           R"({"name":"All the same"})");
  EXPECT_EQ(refused.status, 406);
  EXPECT_EQ(text("SELECT group_concat(name) FROM customers WHERE company_id = 'a'"), before);
}

TEST_F(RestApiTest, UpdatesWithinTheRowRulesAndMovesUpdatedAt) {
  // Sets every notice to an old time, so that a later value can only come from the request under
  // test.
  testing::execute(db_, "UPDATE notifications SET updated_at = '2000-01-01T00:00:00.000Z'");
  const auto mine = call("PATCH", "notifications", "is_read=is.false&select=id", "sd",
                         {{"prefer", "return=representation"}}, R"({"is_read":true})");
  ASSERT_EQ(mine.status, 200) << mine.body;
  // The read mark is the reader's own: a notice stored for everyone is not the driver's to
  // mark for all the others.
  EXPECT_EQ(json::parse(mine.body), json::parse(R"([{"id":"a-note-driver"}])"));
  // ISO times sort as text in time order, and a full time such as "2025-02-19..." is greater than
  // its bare prefix "2025".
  EXPECT_GT(text("SELECT updated_at FROM notifications WHERE id = 'a-note-driver'"), "2025");
  EXPECT_EQ(text("SELECT updated_at FROM notifications WHERE id = 'a-note-all'"),
            "2000-01-01T00:00:00.000Z");
  EXPECT_EQ(text("SELECT updated_at FROM notifications WHERE id = 'b-note-all'"),
            "2000-01-01T00:00:00.000Z");

  // Without return=representation a successful update answers 204 and no body. The notice for
  // everyone is still not the driver's to change, yet the request is not refused.
  const auto minimal =
      call("PATCH", "notifications", "id=eq.a-note-all", "sd", {}, R"({"is_read":false})");
  EXPECT_EQ(minimal.status, 204);
  EXPECT_TRUE(minimal.body.empty());
}

// Covers how missing fields are filled in, which company a row may go to, and how a taken id is
// reported.
TEST_F(RestApiTest, InsertsIntoTheOwnCompanyOnly) {
  const auto made =
      call("POST", "product_groups", "select=id,company_id,name", "sm",
           {{"prefer", "return=representation"}}, R"([{"name":"One"},{"name":"Two","id":"g-2"}])");
  ASSERT_EQ(made.status, 201) << made.body;
  const auto rows = json::parse(made.body);
  ASSERT_EQ(rows.size(), 2U);
  // The body names no company, so the row gets the caller's.
  EXPECT_EQ(rows[0]["company_id"], "a");
  // A missing id is generated with 36 characters, the length of a UUID in text form, while an id
  // that was sent is kept, as the second row shows.
  EXPECT_EQ(rows[0]["id"].get<std::string>().size(), 36U);
  EXPECT_EQ(rows[1]["id"], "g-2");

  const auto foreign =
      call("POST", "product_groups", "", "sm", {}, R"({"name":"X","company_id":"b"})");
  EXPECT_EQ(foreign.status, 403);
  const auto duplicate =
      call("POST", "product_groups", "", "sm", {}, R"({"name":"Again","id":"g-2"})");
  EXPECT_EQ(duplicate.status, 409);
  // 23505 is PostgreSQL's code for a unique violation.
  EXPECT_EQ(json::parse(duplicate.body)["code"], "23505");
  // The columns parameter limits what is taken from the body: sort_order 9 is not listed, so it is
  // dropped and the column holds 0.
  const auto minimal = call("POST", "product_groups", "columns=name", "sm", {},
                            R"({"name":"Three","sort_order":9})");
  EXPECT_EQ(minimal.status, 201);
  EXPECT_EQ(text("SELECT CAST(sort_order AS TEXT) FROM product_groups WHERE name = 'Three'"), "0");
}

// What a write names must be of the caller's company, as in the outbox mutations.
TEST_F(RestApiTest, RefusesReferencesToAnotherCompany) {
  // The cases run in order on one database. An unknown driver gets the same status and code as a
  // driver of company b, and an empty text is accepted, as it clears the reference.
  const struct {
    const char* method;
    const char* table;
    const char* query;
    const char* body;
    int status;
  } cases[] = {
      {"PATCH", "customers", "id=eq.a-shop1", R"({"assigned_driver_id":"b-driver"})", 409},
      {"PATCH", "customers", "id=eq.a-shop1", R"({"assigned_driver_id":"no-such-driver"})", 409},
      {"PATCH", "customers", "id=eq.a-shop1", R"({"assigned_driver_id":"a-driver2"})", 204},
      {"PATCH", "customers", "id=eq.a-shop1", R"({"assigned_driver_id":""})", 204},
      {"POST", "customers", "", R"({"id":"c-x","name":"X","assigned_driver_id":"b-driver"})", 409},
      {"POST", "customers", "", R"({"id":"c-y","name":"Y","assigned_driver_id":"a-driver"})", 201},
      {"POST", "products", "", R"({"id":"p-x","name":"X","group_id":"b-group"})", 409},
      {"POST", "products", "",
       R"([{"id":"p-y","group_id":"a-group"},{"id":"p-z","group_id":"b-group"}])", 409},
      {"POST", "products", "", R"({"id":"p-w","name":"W","group_id":"a-group"})", 201},
      {"PATCH", "products", "id=eq.a-active", R"({"group_id":"b-group"})", 409},
      {"PATCH", "products", "id=eq.a-active", R"({"group_id":"a-group"})", 204},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.method, c.table, c.query, "sm", {}, c.body);
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.table << " " << c.body;
    if (c.status == 409) {
      // 23503 is PostgreSQL's code for a foreign key violation.
      EXPECT_EQ(json::parse(answer.body)["code"], "23503") << c.body;
    }
  }
  // The accepted updates set a-driver2 and then the empty text, so the last one must be what
  // remains.
  EXPECT_EQ(text("SELECT assigned_driver_id FROM customers WHERE id = 'a-shop1'"), "");
  EXPECT_EQ(text("SELECT group_id FROM products WHERE id = 'a-active'"), "a-group");
  // p-y is valid by itself but came in one list with p-z, which names a group of company b, so
  // neither may be stored.
  EXPECT_EQ(text("SELECT CAST(count(*) AS TEXT) FROM products WHERE id IN ('p-x', 'p-y', 'p-z')"),
            "0")
      << "a refused insert stores none of its rows";
}

// Each kind of refusal has its own status: a method that is known but not allowed gives 403, an
// unsupported one 405, an unsupported preference 400, a format that cannot be produced 406 and a
// table that is not served 404.
TEST_F(RestApiTest, RefusesWhatTheInterfaceDoesNotDo) {
  EXPECT_EQ(call("DELETE", "customers", "id=eq.a-shop1", "sm").status, 403);
  EXPECT_EQ(call("PUT", "customers", "", "sm").status, 405);
  EXPECT_EQ(call("POST", "product_groups", "", "sm", {{"prefer", "resolution=merge-duplicates"}},
                 R"({"name":"x"})")
                .status,
            400);
  EXPECT_EQ(call("GET", "customers", "", "sm", {{"accept", "text/csv"}}).status, 406);
  EXPECT_EQ(call("GET", "invoice_lines", "", "sm").status, 404);
  const auto embedded =
      call("PATCH", "invoices", "select=*,invoice_lines(*)", "sm", {}, R"({"notes":"x"})");
  EXPECT_EQ(embedded.status, 403);
}

// Builds the request by hand because call() always adds a token.
TEST_F(RestApiTest, RefusesAnonymousCallers) {
  http::Request request;
  request.method = "GET";
  const auto anonymous = handleTable(request, "customers", db_, context_);
  EXPECT_EQ(anonymous.status, 401);
  EXPECT_EQ(json::parse(anonymous.body)["code"], "PGRST302");
}

}  // namespace
}  // namespace zelvora::backend::rest
