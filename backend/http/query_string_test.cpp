/*
 * Covers splitting, form decoding and the refusal of text that cannot be decoded.
 */
#include "backend/http/query_string.h"

#include <gtest/gtest.h>

namespace zelvora::backend::http {
namespace {

TEST(QueryString, DecodesPairsInOrder) {
  // The doubled "&" adds no pair, and "flag" without "=" gets an empty value.
  const auto params =
      parseQuery("select=*,invoice_lines(*)&company_id=eq.c%201&&order=a.asc&x=1+2&flag");
  ASSERT_TRUE(params.has_value());
  const QueryParams expected = {{"select", "*,invoice_lines(*)"},
                                {"company_id", "eq.c 1"},
                                {"order", "a.asc"},
                                {"x", "1 2"},
                                {"flag", ""}};
  EXPECT_EQ(*params, expected);
}

TEST(QueryString, DecodesUtf8Escapes) {
  const auto params = parseQuery("name=eq.%D8%B3%D9%88%D8%A8%D8%B1");
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ((*params)[0].second, "eq.سوبر");
}

TEST(QueryString, RefusesBrokenEscapesAndNulBytes) {
  // The last query has its broken escape in the key, which must fail the whole parse just as one
  // in a value does.
  for (const char* query : {"a=%", "a=%4", "a=%zz", "a=%00", "%=1"}) {
    EXPECT_FALSE(parseQuery(query).has_value()) << query;
  }
}

}  // namespace
}  // namespace zelvora::backend::http
