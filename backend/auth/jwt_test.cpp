/*
 * Checks that access tokens come back from verification with the claims they were signed with, and
 * that the malformed, forged and outdated variants in a table are refused with the expected fault.
 * One fixed set of claims feeds both the real signer and a hand-written token builder, so a case
 * can break a single detail while the rest stays valid. The clock is a constant, which keeps the
 * expiry limits exact. A separate test covers the user without a company, whose claim is written
 * as null.
 */
#include "backend/auth/jwt.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "backend/core/crypto.h"
#include "backend/core/fault.h"

namespace zelvora::backend::auth {
namespace {

using nlohmann::json;

constexpr std::string_view kSecret = "0123456789abcdef0123456789abcdef";
constexpr std::int64_t kNow = 1'740'000'000;

// Issued 10 seconds before kNow and expiring 3590 after it, which adds up to the 3600 seconds of
// kAccessTokenSeconds.
AccessClaims claims() {
  return {"user-1", "session-1", "company-a", "driver", kNow - 10, kNow + 3590};
}

// Spells out the claim names by hand, so renaming a claim in both the signer and the verifier
// still fails a case. The user's role travels as user_role; role itself holds a constant.
json payloadOf(const AccessClaims& c) {
  return {{"iss", kTokenIssuer},       {"sub", c.userId},     {"aud", kTokenAudience},
          {"exp", c.expiresAt},        {"iat", c.issuedAt},   {"session_id", c.sessionId},
          {"company_id", c.companyId}, {"user_role", c.role}, {"role", "authenticated"}};
}

// A token made by hand, to shape headers, claims and signatures freely.
std::string handMade(const json& header, const json& payload, std::string_view secret = kSecret) {
  // The signature covers the encoded text of both parts with the dot between them, not the plain
  // JSON.
  const std::string input = base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
  return input + "." + base64UrlEncode(hmacSha256(secret, input));
}

const json kHeader = {{"alg", "HS256"}, {"typ", "JWT"}};

// Works on a copy of the payload, so the shared good payload stays whole for the next case.
json without(json payload, const char* key) {
  payload.erase(key);
  return payload;
}

json with(json payload, const char* key, json value) {
  payload[key] = std::move(value);
  return payload;
}

struct Case {
  std::string name;
  std::string token;
  Fault expected;  // Fault::Internal stands for "accepted"
};

// Cases built by handMade with a bad header or claim carry a correct signature under kSecret, so
// the refusal has to come from the check the case names. An exp equal to kNow already counts as
// expired, which makes exp - 1 the last valid second.
std::vector<Case> cases() {
  const auto good = payloadOf(claims());
  const std::string valid = signAccessToken(claims(), kSecret);
  // The signature follows the last dot, so substr(0, dot + 1) keeps an empty third part, while
  // substr(0, dot) leaves just two parts.
  const auto dot = valid.rfind('.');
  std::string flipped = valid;
  // Changes the fifth signature character. The 32 HMAC bytes take 43 base64url characters, and the
  // last of these holds only 4 meaningful bits, so altering that one might leave the decoded bytes
  // as they were.
  flipped[dot + 5] = flipped[dot + 5] == 'A' ? 'B' : 'A';
  return {
      {"valid", valid, Fault::Internal},
      {"hand made with the same claims", handMade(kHeader, good), Fault::Internal},
      {"without typ", handMade({{"alg", "HS256"}}, good), Fault::Internal},
      {"expired", handMade(kHeader, with(good, "exp", kNow - 1)), Fault::TokenExpired},
      {"expiring this very second", handMade(kHeader, with(good, "exp", kNow)),
       Fault::TokenExpired},
      {"signed with another secret", handMade(kHeader, good, "another secret of enough length!!"),
       Fault::InvalidToken},
      {"signature altered", flipped, Fault::InvalidToken},
      {"signature missing", valid.substr(0, dot + 1), Fault::InvalidToken},
      {"payload swapped",
       valid.substr(0, valid.find('.') + 1) + base64UrlEncode(with(good, "sub", "user-2").dump()) +
           valid.substr(dot),
       Fault::InvalidToken},
      {"alg none",
       base64UrlEncode(json{{"alg", "none"}}.dump()) + "." + base64UrlEncode(good.dump()) + ".",
       Fault::InvalidToken},
      {"alg HS512", handMade({{"alg", "HS512"}, {"typ", "JWT"}}, good), Fault::InvalidToken},
      {"alg RS256", handMade({{"alg", "RS256"}}, good), Fault::InvalidToken},
      {"alg in lower case", handMade({{"alg", "hs256"}}, good), Fault::InvalidToken},
      {"typ other", handMade({{"alg", "HS256"}, {"typ", "JWE"}}, good), Fault::InvalidToken},
      {"no sub", handMade(kHeader, without(good, "sub")), Fault::InvalidToken},
      {"empty sub", handMade(kHeader, with(good, "sub", "")), Fault::InvalidToken},
      {"no session", handMade(kHeader, without(good, "session_id")), Fault::InvalidToken},
      {"no role", handMade(kHeader, without(good, "user_role")), Fault::InvalidToken},
      {"no company", handMade(kHeader, without(good, "company_id")), Fault::InvalidToken},
      {"company not text", handMade(kHeader, with(good, "company_id", 7)), Fault::InvalidToken},
      {"no exp", handMade(kHeader, without(good, "exp")), Fault::InvalidToken},
      {"exp as text", handMade(kHeader, with(good, "exp", std::to_string(kNow + 60))),
       Fault::InvalidToken},
      {"no iat", handMade(kHeader, without(good, "iat")), Fault::InvalidToken},
      {"issued in the future", handMade(kHeader, with(good, "iat", kNow + 3600)),
       Fault::InvalidToken},
      {"another issuer", handMade(kHeader, with(good, "iss", "someone-else")), Fault::InvalidToken},
      {"another audience", handMade(kHeader, with(good, "aud", "anon")), Fault::InvalidToken},
      {"issuer not text", handMade(kHeader, with(good, "iss", 42)), Fault::InvalidToken},
      {"audience as a list", handMade(kHeader, with(good, "aud", json::array({kTokenAudience}))),
       Fault::InvalidToken},
      {"two parts", valid.substr(0, dot), Fault::InvalidToken},
      {"four parts", valid + ".x", Fault::InvalidToken},
      {"not base64", "!!!." + valid.substr(valid.find('.') + 1), Fault::InvalidToken},
      {"header not an object", handMade(json::array({1}), good), Fault::InvalidToken},
      {"empty", "", Fault::InvalidToken},
  };
}

TEST(AccessTokens, AcceptOnlyWellFormedCurrentTokensOfOurSecret) {
  for (const auto& c : cases()) {
    auto verified = verifyAccessToken(c.token, kSecret, kNow);
    if (c.expected == Fault::Internal) {
      // ASSERT guards the value() call below and ends the whole test at the first wrong verdict;
      // c.name tells which case it was.
      ASSERT_TRUE(verified.ok()) << c.name << ": " << verified.error().message;
      EXPECT_EQ(verified.value().userId, "user-1") << c.name;
    } else {
      ASSERT_FALSE(verified.ok()) << c.name;
      EXPECT_EQ(faultOf(verified.error()), c.expected)
          << c.name << ": " << verified.error().message;
    }
  }
}

// The table looks only at userId, so the other claims are compared here.
TEST(AccessTokens, CarryTheClaimsTheyWereSignedWith) {
  auto verified = verifyAccessToken(signAccessToken(claims(), kSecret), kSecret, kNow);
  ASSERT_TRUE(verified.ok());
  EXPECT_EQ(verified.value().sessionId, "session-1");
  EXPECT_EQ(verified.value().companyId, "company-a");
  EXPECT_EQ(verified.value().role, "driver");
  EXPECT_EQ(verified.value().expiresAt, kNow + 3590);
}

// A null company_id reads back as an empty companyId, whereas the table above has a missing one
// and a number refused.
TEST(AccessTokens, WriteNullForUsersOfNoCompany) {
  auto noCompany = claims();
  noCompany.companyId.clear();
  const auto token = signAccessToken(noCompany, kSecret);
  // Cuts out the middle part: for hh.ppp.ss the dots sit at 2 and 6, so the length is 6 - 2 - 1 =
  // 3 and ppp remains.
  const auto payload =
      base64UrlDecode(token.substr(token.find('.') + 1, token.rfind('.') - token.find('.') - 1));
  ASSERT_TRUE(payload.has_value());
  EXPECT_TRUE(json::parse(*payload)["company_id"].is_null());
  auto verified = verifyAccessToken(token, kSecret, kNow);
  ASSERT_TRUE(verified.ok());
  EXPECT_EQ(verified.value().companyId, "");
}

}  // namespace
}  // namespace zelvora::backend::auth
