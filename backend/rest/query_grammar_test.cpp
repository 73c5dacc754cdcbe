/*
 * Sends query strings through http::parseQuery and then the read or write parser, and compares
 * what comes back with a short expected text. For the table of cases, an accepted plan is
 * flattened by summary and a refusal is cut down to its code, so both outcomes fit one string
 * comparison. Separate tests then cover the bounds on query size and the narrower rules for
 * writes. The expectations lean on the real catalogue: adding a column to invoice_lines, for
 * instance, changes its expected count of 19.
 */
#include "backend/rest/query_grammar.h"

#include <gtest/gtest.h>

#include "backend/core/fault.h"
#include "backend/store/catalog.h"

namespace zelvora::backend::rest {
namespace {

using store::Comparison;

// A compact text of an accepted plan, so that each case reads as one line:
//   columns | embeds | conditions | order | limit/offset
std::string summary(const store::ReadQuery& query) {
  // The four bars are written even when a part is empty and each entry carries its own trailing
  // comma, so positions stay fixed: "select=id,name" on customers gives "id,name,||||-/0".
  std::string out;
  for (const auto* column : query.columns) out += std::string(column->name) + ",";
  out += "|";
  // An embed shows how many columns it selects, not which ones: invoice_returns(id,line_order)
  // becomes "invoice_returns(2),".
  for (const auto& embed : query.embeds) {
    out += std::string(embed.table->name) + "(" + std::to_string(embed.columns.size()) + "),";
  }
  out += "|";
  // Groups are written one after another without a mark between them, so this text cannot show how
  // conditions are grouped; the write test looks at the groups directly.
  for (const auto& group : query.where.groups) {
    for (const auto& condition : group) {
      // The numeric value of the comparison is the index, so these names must keep the order of
      // store::Comparison, and a new enumerator needs a name at the matching place.
      static const char* kNames[] = {"eq",  "neq", "gt",   "gte",  "lt",
                                     "lte", "in",  "null", "true", "false"};
      // Negation is a flag beside the comparison, which is why is.not_null and not.is.null both
      // come out as "!deleted_at.null".
      out.append(condition.negated ? "!" : "").append(condition.column->name).append(".");
      out.append(kNames[static_cast<int>(condition.comparison)]);
      // The colon comes from the operand and not from the condition. Thus "in.()" with no operands
      // gives "id.in", while "eq." with one empty text gives "name.eq:".
      for (const auto& operand : condition.operands) {
        out += ":";
        if (const auto* text = std::get_if<std::string>(&operand)) out += *text;
        // Booleans compared with eq also arrive here as integers: is_active=eq.true is expected as
        // "is_active.eq:1".
        if (const auto* number = std::get_if<std::int64_t>(&operand))
          out += std::to_string(*number);
        // std::to_string writes six decimals, hence 32.500000 in the case for 32.5.
        if (const auto* real = std::get_if<double>(&operand)) out += std::to_string(*real);
      }
      out += ",";
    }
  }
  out += "|";
  for (const auto& key : query.order) {
    out += std::string(key.column->name) + (key.descending ? "-" : "+");
    // The option is empty when the query does not say where nulls go, and then nothing is written;
    // "nl" therefore means an explicit nullslast.
    if (key.nullsFirst) out += *key.nullsFirst ? "nf" : "nl";
    out += ",";
  }
  // A missing limit is "-" so that it differs from limit=0, which is a real limit of no rows.
  out.append("|").append(query.limit ? std::to_string(*query.limit) : std::string("-"));
  out.append("/").append(std::to_string(query.offset));
  return out;
}

// The query is an owned string because one case builds its text at run time, from ten thousand
// commas.
struct Case {
  const char* table;
  std::string query;
  const char* expected;  // the plan summary, or "error:<PostgREST code>"
};

// GoogleTest finds this by argument-dependent lookup and prints a failing case as table?query
// instead of its raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.table << "?" << c.query; }

class QueryGrammar : public ::testing::TestWithParam<Case> {};

TEST_P(QueryGrammar, ParsesOrRefuses) {
  const auto& c = GetParam();
  const auto* table = store::findTable(c.table);
  ASSERT_NE(table, nullptr);
  const auto params = http::parseQuery(c.query);
  // Decoding must succeed first, so an expected error always comes from the grammar. It also means
  // that %2B has become a plus sign before a timestamp is parsed.
  ASSERT_TRUE(params.has_value());
  auto query = parseReadQuery(*table, *params);
  const std::string got = query ? summary(query.value()) : "error:" + report(query.error()).code;
  EXPECT_EQ(got, c.expected) << c.query;
}

// The codes tell the stages apart: PGRST100 is text outside the grammar, 42703 a well-formed but
// unknown column, PGRST200 an embed that is not available, and 22P02 a value unfit for its column.
// So "bogus" gives 42703, but "Name" gives PGRST100. Timestamps are expected in UTC with
// milliseconds: 09:15 at +03:00 becomes 06:15:00.000Z.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryGrammar,
    ::testing::Values(
        // Selections
        Case{"product_groups", "select=*",
             "id,company_id,name,sort_order,created_at,updated_at,deleted_at,||||-/0"},
        Case{"product_groups", "",
             "id,company_id,name,sort_order,created_at,updated_at,deleted_at,||||-/0"},
        Case{"customers", "select=id,name", "id,name,||||-/0"},
        Case{"customers", "select=id,id,name", "id,name,||||-/0"},
        Case{"invoices", "select=id,invoice_lines(*),invoice_returns(id,line_order)",
             "id,|invoice_lines(19),invoice_returns(2),|||-/0"},
        Case{"invoices", "select=invoice_lines(*)", "|invoice_lines(19),|||-/0"},
        Case{"customers", "select=id,bogus", "error:42703"},
        Case{"customers", "select=Name", "error:PGRST100"},
        Case{"customers", "select=id,,name", "error:PGRST100"},
        Case{"customers", "select=id name", "error:PGRST100"},
        Case{"customers", "select=alias:name", "error:PGRST100"},
        Case{"customers", "select=balance_minor::text", "error:PGRST100"},
        Case{"customers", "select=invoices(*)", "error:PGRST200"},
        Case{"invoices", "select=*,invoice_lines(bogus)", "error:42703"},
        Case{"invoices", "select=*,invoice_lines(*", "error:PGRST100"},
        Case{"invoices", "select=*,invoice_lines(invoice_returns(*))", "error:PGRST200"},
        Case{"invoices", "select=*,invoice_lines(*)x", "error:PGRST100"},
        // Filters
        Case{"customers", "select=id&company_id=eq.c1", "id,||company_id.eq:c1,||-/0"},
        Case{"customers", "select=id&balance_minor=gt.-50&balance_minor=lte.900",
             "id,||balance_minor.gt:-50,balance_minor.lte:900,||-/0"},
        Case{"customers", "select=id&name=neq.a.b", "id,||name.neq:a.b,||-/0"},
        Case{"customers", "select=id&lat=gte.32.5", "id,||lat.gte:32.500000,||-/0"},
        Case{"customers", "select=id&is_active=eq.true", "id,||is_active.eq:1,||-/0"},
        Case{"customers", "select=id&deleted_at=is.null", "id,||deleted_at.null,||-/0"},
        Case{"customers", "select=id&deleted_at=is.not_null", "id,||!deleted_at.null,||-/0"},
        Case{"customers", "select=id&deleted_at=not.is.null", "id,||!deleted_at.null,||-/0"},
        Case{"customers", "select=id&is_active=is.false", "id,||is_active.false,||-/0"},
        Case{"customers", "select=id&id=not.eq.x", "id,||!id.eq:x,||-/0"},
        Case{"customers", "select=id&id=in.(a,b)", "id,||id.in:a:b,||-/0"},
        Case{"customers", "select=id&id=in.()", "id,||id.in,||-/0"},
        Case{"customers", "select=id&id=in.(\"a,b\",\"c)\",\"say \\\"hi\\\"\")",
             "id,||id.in:a,b:c):say \"hi\",||-/0"},
        Case{"customers", "select=id&id=not.in.(a)", "id,||!id.in:a,||-/0"},
        Case{"customers", "select=id&updated_at=gte.2025-01-31T09:15:00%2B03:00",
             "id,||updated_at.gte:2025-01-31T06:15:00.000Z,||-/0"},
        Case{"customers", "select=id&updated_at=gte.2025-01-31T06:15:00.5Z",
             "id,||updated_at.gte:2025-01-31T06:15:00.500Z,||-/0"},
        Case{"customers", "select=id&name=eq.", "id,||name.eq:,||-/0"},
        Case{"customers", "id=foo", "error:PGRST100"}, Case{"customers", "id=eq", "error:PGRST100"},
        Case{"customers", "id=like.a*", "error:PGRST100"},
        Case{"customers", "id=in.(a,b", "error:PGRST100"},
        Case{"customers", "id=in.a,b", "error:PGRST100"},
        Case{"customers", "id=in.(a\"b)", "error:PGRST100"},
        Case{"customers", "deleted_at=is.maybe", "error:PGRST100"},
        Case{"customers", "id=in.(" + std::string(10'000, ',') + ")", "error:PGRST100"},
        Case{"customers", "name=is.true", "error:22P02"},
        Case{"customers", "balance_minor=eq.12.5", "error:22P02"},
        Case{"customers", "balance_minor=eq.99999999999999999999", "error:22P02"},
        Case{"customers", "lat=eq.nan", "error:22P02"},
        Case{"customers", "is_active=eq.yes", "error:22P02"},
        Case{"customers", "updated_at=gte.2025-02-30", "error:22P02"},
        Case{"customers", "visit_days=eq.[]", "error:22P02"},
        Case{"customers", "bogus=eq.1", "error:42703"},
        Case{"customers", "Name=eq.1", "error:PGRST100"},
        Case{"customers", "or=(id.eq.1,id.eq.2)", "error:PGRST100"},
        Case{"invoices", "invoice_lines.line_order=eq.1", "error:PGRST100"},
        // Order, limit and offset
        Case{"customers", "select=id&order=updated_at.asc,id.asc", "id,|||updated_at+,id+,|-/0"},
        Case{"customers", "select=id&order=name", "id,|||name+,|-/0"},
        Case{"customers", "select=id&order=created_at.desc.nullslast,id.nullsfirst",
             "id,|||created_at-nl,id+nf,|-/0"},
        Case{"customers", "select=id&order=name.sideways", "error:PGRST100"},
        Case{"customers", "select=id&order=name.asc.desc", "error:PGRST100"},
        Case{"customers", "select=id&order=bogus", "error:42703"},
        Case{"customers", "select=id&order=", "error:PGRST100"},
        Case{"customers", "select=id&limit=400&offset=800", "id,||||400/800"},
        Case{"customers", "select=id&limit=0", "id,||||0/0"},
        Case{"customers", "limit=-1", "error:PGRST100"},
        Case{"customers", "limit=ten", "error:PGRST100"},
        Case{"customers", "offset=1e3", "error:PGRST100"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // Test names must be unique and may hold only letters, digits and underscores. The index
      // makes them unique, as many cases share a table, and the query text is left out; the first
      // is "0_product_groups".
      return std::to_string(info.index) + "_" + info.param.table;
    });

// The separator goes before each term except the first, so ("order=", "name", 3, ",") yields
// "order=name,name,name" with no empty term that would be refused for another reason.
std::string repeated(std::string_view start, std::string_view term, std::size_t times,
                     std::string_view separator) {
  std::string out(start);
  for (std::size_t i = 0; i < times; ++i) out.append(i == 0 ? "" : separator).append(term);
  return out;
}

// Past its bounds the grammar refuses with the client's error (400) before the database
// would fail on the query (500).
TEST(QueryGrammarBounds, RefusesQueriesPastTheBounds) {
  const auto* table = store::findTable("customers");
  // Each bound is tested on both sides, 64 against 65 order terms and 256 against 257 filters, so
  // a shift by one is noticed; the larger counts lie far beyond.
  const struct {
    const char* name;
    std::string query;
    bool accepted;
  } cases[] = {
      {"64 order terms", repeated("order=", "name", 64, ","), true},
      {"65 order terms", repeated("order=", "name", 65, ","), false},
      {"2,001 order terms", repeated("order=", "name.desc", 2001, ","), false},
      {"256 filters", repeated("", "name=neq.x", 256, "&"), true},
      {"257 filters", repeated("", "name=neq.x", 257, "&"), false},
      {"1,500 filters", repeated("", "name=neq.x", 1500, "&"), false},
  };
  for (const auto& c : cases) {
    const auto params = http::parseQuery(c.query);
    ASSERT_TRUE(params) << c.name;
    auto read = parseReadQuery(*table, *params);
    EXPECT_EQ(read.ok(), c.accepted) << c.name;
    if (!read.ok()) {
      EXPECT_EQ(report(read.error()).status, 400) << c.name;
      EXPECT_EQ(report(read.error()).code, "PGRST100") << c.name;
    }
    // A write refuses an order at any length, so `accepted` would not hold for these cases. The
    // filter cases go on, because both parsers share the same bound.
    if (c.query.starts_with("order=")) continue;
    auto write = parseWriteFilters(*table, *params);
    EXPECT_EQ(write.ok(), c.accepted) << c.name;
  }
}

// Neither select nor columns may turn into a condition: select is allowed on any write, and
// columns is handed over through extraKeys.
TEST(QueryGrammarWrites, TakesFiltersAndLeavesSelectAndColumns) {
  const auto* table = store::findTable("notifications");
  const auto params =
      http::parseQuery("select=id&columns=is_read&company_id=eq.c1&is_read=is.false");
  auto where = parseWriteFilters(*table, *params, {"columns"});
  ASSERT_TRUE(where.ok()) << where.error().message;
  // Each filter forms its own group, in the order of the query string, so company_id is group 0
  // and is_read group 1.
  ASSERT_EQ(where.value().groups.size(), 2U);
  EXPECT_EQ(where.value().groups[0][0].column->name, "company_id");
  EXPECT_EQ(where.value().groups[1][0].comparison, Comparison::IsFalse);
}

// Paging keys are errors on a write rather than being ignored, so a client cannot believe that
// limit=1 held its change to one row.
TEST(QueryGrammarWrites, RefusesPagingOnWrites) {
  const auto* table = store::findTable("notifications");
  for (const char* query : {"limit=1", "order=id", "offset=2"}) {
    auto where = parseWriteFilters(*table, *http::parseQuery(query));
    ASSERT_FALSE(where.ok()) << query;
    EXPECT_EQ(report(where.error()).code, "PGRST100");
  }
}

}  // namespace
}  // namespace zelvora::backend::rest
