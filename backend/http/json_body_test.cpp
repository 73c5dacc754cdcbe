/*
 * Checks that ordinary bodies parse, that broken ones come back discarded, and that the depth
 * limit counts real nesting.
 */
#include "backend/http/json_body.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvora::backend::http {
namespace {

std::string nested(int depth, char open, char close) {
  return std::string(static_cast<std::size_t>(depth), open) +
         std::string(static_cast<std::size_t>(depth), close);
}

TEST(JsonBody, ParsesOrdinaryBodies) {
  EXPECT_EQ(parseJsonBody(R"({"a":[1,{"b":"[[[["}]})")["a"][1]["b"], "[[[[");
  // The escaped quote must not end the first string, and the escaped backslash must not hide the
  // end of the second.
  EXPECT_EQ(parseJsonBody(R"(["\"[", "\\"])").size(), 2U);
  EXPECT_TRUE(parseJsonBody("{\"a\":").is_discarded());
  EXPECT_TRUE(parseJsonBody("").is_discarded());
}

TEST(JsonBody, RefusesNestingBeyondTheLimit) {
  // The limit itself is allowed: depth 64 parses and 65 is refused.
  EXPECT_FALSE(parseJsonBody(nested(kMaxJsonDepth, '[', ']')).is_discarded());
  EXPECT_TRUE(parseJsonBody(nested(kMaxJsonDepth + 1, '[', ']')).is_discarded());
  // Deep enough to overflow a recursive walk: refused, not crashed on.
  EXPECT_TRUE(parseJsonBody("{\"name\":" + nested(1'000'000, '[', ']') + "}").is_discarded());
  // Brackets inside strings do not count.
  EXPECT_FALSE(parseJsonBody("[\"" + nested(1000, '[', ']') + "\"]").is_discarded());
}

}  // namespace
}  // namespace zelvora::backend::http
