/*
 * Builds the user and session objects of the authentication answers from a profile row and issued
 * tokens. The session object embeds the user object, so a refresh and a query for the current user
 * describe the user alike.
 */
#include "backend/auth/auth_user.h"

namespace zelvora::backend::auth {

using nlohmann::json;

json authUserOf(const json& profile) {
  // An absent, null or non-text column becomes an empty string, so the field is still present and
  // still text.
  const auto text = [&](const char* key) {
    return profile.contains(key) && profile[key].is_string() ? profile[key].get<std::string>()
                                                             : std::string();
  };
  // The company id is copied as it stands and is null if the row lacks it, unlike the text fields.
  return {
      {"id", text("id")},
      {"aud", kTokenAudience},
      {"role", "authenticated"},
      {"email", ""},
      {"phone", text("phone")},
      {"app_metadata",
       {{"provider", "zelvora"},
        {"providers", json::array({"zelvora"})},
        {"company_id", profile.value("company_id", json())},
        {"user_role", text("role")}}},
      {"user_metadata", {{"username", text("username")}, {"full_name", text("full_name")}}},
      {"identities", json::array()},
      {"created_at", text("created_at")},
      {"updated_at", text("updated_at")},
      {"is_anonymous", false},
  };
}

json sessionJson(const IssuedTokens& tokens, const json& profile, std::int64_t nowSeconds) {
  // Gives the end both as a remaining time and as a moment: with expiresAt 5000 and now 1400,
  // expires_in is 3600.
  return {
      {"access_token", tokens.accessToken},          {"token_type", "bearer"},
      {"expires_in", tokens.expiresAt - nowSeconds}, {"expires_at", tokens.expiresAt},
      {"refresh_token", tokens.refreshToken},        {"user", authUserOf(profile)},
  };
}

}  // namespace zelvora::backend::auth
