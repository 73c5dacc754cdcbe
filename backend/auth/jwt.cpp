/*
 * Signs and verifies access tokens made of three base64url parts: a header, the claims, and an
 * HMAC-SHA256 over the first two. Verification goes from shape to header to signature, and decodes
 * the claims only after the signature has matched. The caller gets the claims only if every check
 * passes. Refusals are InvalidToken faults, except that a token past its end gives TokenExpired;
 * that test comes last, so a forged old token counts as invalid, not as expired.
 */
#include "backend/auth/jwt.h"

#include <nlohmann/json.hpp>

#include "backend/core/crypto.h"
#include "backend/core/fault.h"

namespace zelvora::backend::auth {

namespace {

using nlohmann::json;

// Tokens iat-stamped further ahead than this were not made by this server's clock.
constexpr std::int64_t kClockSkewSeconds = 60;

Error invalid(std::string_view why) {
  return fault(Fault::InvalidToken, "Invalid JWT: " + std::string(why));
}

std::optional<json> decodePart(std::string_view part) {
  auto bytes = base64UrlDecode(part);
  if (!bytes) return std::nullopt;
  // With exceptions turned off, malformed JSON comes back as a discarded value. Anything but an
  // object is refused too, so callers can look up keys at once.
  auto parsed = json::parse(*bytes, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

// An empty string counts as missing. The type test must precede get_ref, which throws on a value
// of another type.
bool isText(const json& object, const char* key) {
  return object.contains(key) && object[key].is_string() &&
         !object[key].get_ref<const std::string&>().empty();
}

}  // namespace

std::string signAccessToken(const AccessClaims& claims, std::string_view secret) {
  const json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  // Without a company the claim is written as null and not left out, because verification refuses
  // a token that lacks the key.
  const json payload = {
      {"iss", kTokenIssuer},
      {"sub", claims.userId},
      {"aud", kTokenAudience},
      {"exp", claims.expiresAt},
      {"iat", claims.issuedAt},
      {"role", "authenticated"},
      {"aal", "aal1"},
      {"session_id", claims.sessionId},
      {"company_id", claims.companyId.empty() ? json() : json(claims.companyId)},
      {"user_role", claims.role},
      {"is_anonymous", false},
  };
  // The signature covers the encoded text and not the JSON, so verification can hash what it
  // received without serializing anything again.
  const std::string signingInput =
      base64UrlEncode(header.dump()) + "." + base64UrlEncode(payload.dump());
  return signingInput + "." + base64UrlEncode(hmacSha256(secret, signingInput));
}

Result<AccessClaims> verifyAccessToken(std::string_view token, std::string_view secret,
                                       std::int64_t nowSeconds) {
  const auto firstDot = token.find('.');
  // A missing first dot is passed on as npos, so the second search never starts from it. "a.b" and
  // "a.b.c.d" are both refused; "a.b.c" has its dots at 1 and 3.
  const auto secondDot =
      firstDot == std::string_view::npos ? firstDot : token.find('.', firstDot + 1);
  if (secondDot == std::string_view::npos ||
      token.find('.', secondDot + 1) != std::string_view::npos) {
    return invalid("not three parts");
  }
  const auto header = decodePart(token.substr(0, firstDot));
  if (!header) return invalid("unreadable header");
  // The algorithm is fixed: "none", other HMAC sizes and public-key kinds are refused.
  if (!header->contains("alg") || (*header)["alg"] != "HS256") return invalid("unexpected alg");
  // The type may be absent, but if present it must match.
  if (header->contains("typ") && (*header)["typ"] != "JWT") return invalid("unexpected typ");

  // Everything before the second dot, as it was signed: "a.b" out of "a.b.c".
  const auto signingInput = token.substr(0, secondDot);
  const auto signature = base64UrlDecode(token.substr(secondDot + 1));
  if (!signature || !constantTimeEquals(*signature, hmacSha256(secret, signingInput))) {
    return invalid("signature mismatch");
  }

  // For dots at 1 and 3 this takes 3 - 1 - 1 = 1 character from position 2, the "b" of "a.b.c".
  const auto payload = decodePart(token.substr(firstDot + 1, secondDot - firstDot - 1));
  if (!payload) return invalid("unreadable claims");
  const json& claims = *payload;
  if (!isText(claims, "sub") || !isText(claims, "session_id") || !isText(claims, "user_role")) {
    return invalid("missing claims");
  }
  // Both times must be JSON integers; a fraction or a number in quotes is refused here, before the
  // conversion below.
  if (!claims.contains("exp") || !claims["exp"].is_number_integer() || !claims.contains("iat") ||
      !claims["iat"].is_number_integer()) {
    return invalid("missing times");
  }
  if (!claims.contains("company_id") ||
      !(claims["company_id"].is_null() || claims["company_id"].is_string())) {
    return invalid("missing company");
  }
  if (!isText(claims, "iss") || claims["iss"] != kTokenIssuer || !isText(claims, "aud") ||
      claims["aud"] != kTokenAudience) {
    return invalid("wrong issuer or audience");
  }
  AccessClaims out;
  out.userId = claims["sub"].get<std::string>();
  out.sessionId = claims["session_id"].get<std::string>();
  out.role = claims["user_role"].get<std::string>();
  // Reverses the signing side: null becomes the empty string that stands for no company.
  out.companyId = claims["company_id"].is_string() ? claims["company_id"].get<std::string>() : "";
  out.issuedAt = claims["iat"].get<std::int64_t>();
  out.expiresAt = claims["exp"].get<std::int64_t>();
  // The tolerance applies to the issue time only. With now at 1000, an issue time of 1060 passes
  // and 1061 is refused, while an end of 1000 has already expired and 1001 is still good.
  if (out.issuedAt > nowSeconds + kClockSkewSeconds) return invalid("issued in the future");
  if (out.expiresAt <= nowSeconds) return fault(Fault::TokenExpired, "JWT expired");
  return out;
}

}  // namespace zelvora::backend::auth
