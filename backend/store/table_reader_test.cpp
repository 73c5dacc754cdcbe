/*
 * Checks reading, writing and value conversion of catalogued tables with real SQL rather than
 * mocks. The fixture seeds an in-memory database with companies "a" and "b", so a lost company
 * filter shows up as "b-" ids in a result. Most filter tests start from a query that selects and
 * sorts by id, change its where-list, order or page, and compare the ids that come back. The last
 * test needs no database: it sends JSON values through valueFromJson and back through
 * jsonFromValue.
 */
#include "backend/store/table_reader.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"
#include "backend/store/table_writer.h"
#include "backend/store/values.h"
#include "backend/testing/test_database.h"

namespace zelvora::backend::store {
namespace {

using nlohmann::json;

// GoogleTest builds a new fixture object for each test, so each one starts from its own freshly
// migrated database and the updates of one test cannot reach another.
class TableReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::addCompany(db_, "a");
    testing::addCompany(db_, "b");
  }

  // The ascending sort on id makes the expected lists exact instead of dependent on the order in
  // which the database finds rows. The columns must keep "id", because ids() reads that member
  // from each row.
  ReadQuery idsOf(const char* tableName) {
    ReadQuery query;
    query.table = findTable(tableName);
    query.columns = {query.table->column("id")};
    query.order = {{query.table->column("id"), false, std::nullopt}};
    return query;
  }

  std::vector<std::string> ids(const ReadQuery& query) {
    auto rows = readRows(db_, query);
    EXPECT_TRUE(rows.ok()) << (rows.ok() ? "" : rows.error().message);
    std::vector<std::string> out;
    for (const auto& row : rows.value()) out.push_back(row["id"]);
    return out;
  }

  Database db_ = testing::memoryDatabase();
};

using Ids = std::vector<std::string>;

TEST_F(TableReaderTest, JoinsGroupsWithAndAndConditionsWithOr) {
  auto query = idsOf("customers");
  const auto* table = query.table;
  query.where.require(equals(*table, "company_id", "a"));
  // The conditions inside one group are alternatives. "a-shop1" passes by id and "a-free" by its
  // empty driver, while "b-shop1" and "b-free" pass this group too but fail the company condition
  // joined to it.
  query.where.groups.push_back({equals(*table, "id", "a-shop1"), equals(*table, "id", "b-shop1"),
                                equals(*table, "assigned_driver_id", "")});
  EXPECT_EQ(ids(query), Ids({"a-free", "a-shop1"}));
  // A group without conditions has no alternative that could hold, so it matches nothing, and
  // joining it with AND empties the whole result.
  query.where.groups.emplace_back();
  EXPECT_EQ(ids(query), Ids());
  query.where.groups.pop_back();
  // The empty group was removed first, so the empty result here can come only from the flag.
  query.where.nothing = true;
  EXPECT_EQ(ids(query), Ids());
}

TEST_F(TableReaderTest, ComparesWithEveryOperator) {
  const auto* table = findTable("customers");
  const auto* balance = table->column("balance_minor");
  // "a-free" is left at the column's default of 0, which gives the three customers of company "a"
  // the balances 0, 10 and 20.
  testing::execute(db_,
                   "UPDATE customers SET balance_minor = 10 WHERE id = 'a-shop1';"
                   "UPDATE customers SET balance_minor = 20 WHERE id = 'a-shop2';");
  struct Case {
    Comparison comparison;
    std::vector<SqlValue> operands;
    bool negated;
    Ids expected;
  };
  // An empty In list is a valid condition that matches no row, not an error. Negating In with {20}
  // keeps the balances 0 and 10.
  const Case cases[] = {
      {Comparison::Eq, {std::int64_t{10}}, false, {"a-shop1"}},
      {Comparison::Neq, {std::int64_t{10}}, false, {"a-free", "a-shop2"}},
      {Comparison::Gt, {std::int64_t{10}}, false, {"a-shop2"}},
      {Comparison::Gte, {std::int64_t{10}}, false, {"a-shop1", "a-shop2"}},
      {Comparison::Lt, {std::int64_t{10}}, false, {"a-free"}},
      {Comparison::Lte, {std::int64_t{10}}, false, {"a-free", "a-shop1"}},
      {Comparison::In, {std::int64_t{0}, std::int64_t{20}}, false, {"a-free", "a-shop2"}},
      {Comparison::In, {}, false, {}},
      {Comparison::In, {std::int64_t{20}}, true, {"a-free", "a-shop1"}},
  };
  for (const auto& c : cases) {
    auto query = idsOf("customers");
    query.where.require(equals(*table, "company_id", "a"));
    query.where.require({balance, c.comparison, c.operands, c.negated});
    EXPECT_EQ(ids(query), c.expected) << static_cast<int>(c.comparison);
  }
}

TEST_F(TableReaderTest, OrdersNullsAsPostgresDoes) {
  // "a-free" keeps a null last visit, so its place in the results shows where nulls sort.
  testing::execute(
      db_,
      "UPDATE customers SET last_visit_at = '2025-01-02T00:00:00.000Z' WHERE id = 'a-shop1';"
      "UPDATE customers SET last_visit_at = '2025-01-01T00:00:00.000Z' WHERE id = 'a-shop2';");
  auto query = idsOf("customers");
  const auto* table = query.table;
  query.where.require(equals(*table, "company_id", "a"));
  // Null counts as larger than any value: last when ascending, first when descending. SQLite by
  // itself does the opposite, so the reader has to state the placement of nulls.
  query.order = {{table->column("last_visit_at"), false, std::nullopt}};
  EXPECT_EQ(ids(query), Ids({"a-shop2", "a-shop1", "a-free"}));
  query.order = {{table->column("last_visit_at"), true, std::nullopt}};
  EXPECT_EQ(ids(query), Ids({"a-free", "a-shop1", "a-shop2"}));
  // The third member overrides that default; true puts nulls first even in ascending order.
  query.order = {{table->column("last_visit_at"), false, true}};
  EXPECT_EQ(ids(query), Ids({"a-free", "a-shop2", "a-shop1"}));
}

TEST_F(TableReaderTest, PagesAndCounts) {
  auto query = idsOf("customers");
  // The six customers sort as a-free, a-shop1, a-shop2, b-free, b-shop1, b-shop2. Skipping one and
  // taking two gives the "a" shops, while the count stays 6.
  query.limit = 2;
  query.offset = 1;
  EXPECT_EQ(ids(query), Ids({"a-shop1", "a-shop2"}));
  EXPECT_EQ(countRows(db_, query).value(), 6);
  // An offset must also work without a limit, although SQLite's grammar accepts OFFSET only after
  // LIMIT. Skipping five of six leaves the last customer.
  query.limit.reset();
  query.offset = 5;
  EXPECT_EQ(ids(query), Ids({"b-shop2"}));
}

TEST_F(TableReaderTest, EmbedsChildrenInTheirOrderColumn) {
  auto query = idsOf("invoices");
  const auto* lines = findAnyTable("invoice_lines");
  query.embeds.push_back(
      {lines, query.table->child("invoice_lines"), {lines->column("line_order")}});
  // The fixture stores no returns, so this embed checks that a parent without children gets an
  // empty array rather than null or a missing member.
  query.embeds.push_back(
      {findAnyTable("invoice_returns"), query.table->child("invoice_returns"), {}});
  query.where.require(equals(*query.table, "company_id", "a"));
  auto rows = readRows(db_, query);
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  // The size is asserted before the loop, because a loop over no invoices would pass without
  // checking anything.
  ASSERT_EQ(rows.value().size(), 2U);
  for (const auto& invoice : rows.value()) {
    EXPECT_EQ(invoice["invoice_lines"], json::parse(R"([{"line_order":1},{"line_order":2}])"));
    EXPECT_EQ(invoice["invoice_returns"], json::array());
  }
}

TEST_F(TableReaderTest, AnswersTypedValues) {
  // The fixture sets is_active to the integer 1 and leaves the other columns checked here to their
  // defaults, so the JSON types come from the column types and not from the stored form.
  auto row = readRowById(db_, *findTable("customers"), "a-shop1");
  ASSERT_TRUE(row.ok());
  ASSERT_TRUE(row.value().has_value());
  const auto& customer = *row.value();
  EXPECT_EQ(customer["is_active"], true);
  EXPECT_EQ(customer["visit_days"], json::array());
  EXPECT_EQ(customer["balance_minor"], 0);
  EXPECT_TRUE(customer["lat"].is_number_float());
  EXPECT_TRUE(customer["credit_limit_minor"].is_null());
  // An unknown id is a successful read with an empty optional, not an error.
  EXPECT_FALSE(readRowById(db_, *findTable("customers"), "nope").value().has_value());
}

TEST_F(TableReaderTest, WritesAndAnswersTheStoredRows) {
  const auto* table = findTable("products");
  // The carton count is written as text and comes back as the number 12. sale_mode is not given at
  // all, so the "unit" in the answer shows that RETURNING reads the stored row, defaults included.
  auto values = columnValuesOf(*table, {{"id", "p-new"},
                                        {"company_id", "a"},
                                        {"name", "New"},
                                        {"pieces_per_carton", "12"},
                                        {"is_active", false}});
  ASSERT_TRUE(values.ok());
  auto inserted = inTransaction(db_, [&] {
    return insertRows(
        db_, *table, {values.value()},
        {table->column("id"), table->column("pieces_per_carton"), table->column("sale_mode")});
  });
  ASSERT_TRUE(inserted.ok()) << inserted.error().message;
  EXPECT_EQ(inserted.value(),
            json::parse(R"([{"id":"p-new","pieces_per_carton":12,"sale_mode":"unit"}])"));

  Where where;
  where.require(equals(*table, "company_id", "a"));
  // The three rows are the fixture's two products of company "a" and "p-new"; company "b" is
  // outside the where-list.
  auto updated = updateRows(db_, *table, {{table->column("sku"), std::string("S-1")}}, where, {});
  ASSERT_TRUE(updated.ok());
  EXPECT_EQ(updated.value().size(), 3U);

  // The same values carry the id "p-new" again, so the insert breaks the table's uniqueness and
  // must surface as that particular fault.
  auto duplicate = insertRows(db_, *table, {values.value()}, {});
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(faultOf(duplicate.error()), Fault::UniqueViolation);
}

struct ValueCase {
  const char* column;
  json written;
  // An empty optional means refused, whereas a JSON null held in it is an accepted null, as in the
  // "notes" case.
  std::optional<json> answered;  // nothing: refused
};

TEST(StoredValues, ConvertWrittenJsonByColumnType) {
  const auto* table = findTable("customers");
  // Conversion is strict where a value would be lost: 12.0 becomes 12, but 12.5 is refused, and
  // 18446744073709551615 is refused because it exceeds a signed 64-bit integer. The instant at
  // 12:00 with offset +03:00 comes back as 09:00 UTC.
  const ValueCase cases[] = {
      {"name", "سوبرماركت", json("سوبرماركت")},
      {"name", 5, std::nullopt},
      {"balance_minor", -250, json(-250)},
      {"balance_minor", 12.0, json(12)},
      {"balance_minor", "42", json(42)},
      {"balance_minor", 12.5, std::nullopt},
      {"balance_minor", "4x", std::nullopt},
      {"balance_minor", true, std::nullopt},
      {"balance_minor", 18446744073709551615ULL, std::nullopt},
      {"lat", 32.5, json(32.5)},
      {"lat", "32.5", json(32.5)},
      {"is_active", false, json(false)},
      {"is_active", "true", json(true)},
      {"is_active", 1, std::nullopt},
      {"visit_days", json::array({"sat", "mon"}), json::array({"sat", "mon"})},
      {"last_visit_at", "2025-01-31T12:00:00+03:00", json("2025-01-31T09:00:00.000Z")},
      {"last_visit_at", "soon", std::nullopt},
      {"notes", nullptr, json()},
  };
  for (const auto& c : cases) {
    const auto* column = table->column(c.column);
    auto value = valueFromJson(*column, c.written);
    // This must be an ASSERT: once both sides agree, a successful value guarantees that c.answered
    // holds something to dereference.
    ASSERT_EQ(value.ok(), c.answered.has_value()) << c.column << " " << c.written.dump();
    if (value.ok()) {
      EXPECT_EQ(jsonFromValue(*column, value.value()), *c.answered) << c.column;
    } else {
      EXPECT_EQ(faultOf(value.error()), Fault::InvalidValue);
    }
  }
  auto unknown = columnValuesOf(*table, {{"password_hash", "x"}});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(faultOf(unknown.error()), Fault::UnknownBodyColumn);
}

}  // namespace
}  // namespace zelvora::backend::store
