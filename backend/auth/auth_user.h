#pragma once

// The user object of the authentication service's answers, made from a user's
// "user_profiles" row.

#include <nlohmann/json.hpp>

#include "backend/auth/sessions.h"

namespace zelvora::backend::auth {

nlohmann::json authUserOf(const nlohmann::json& profile);

// The session object of token answers: tokens, lifetimes and the user.
nlohmann::json sessionJson(const IssuedTokens& tokens, const nlohmann::json& profile,
                           std::int64_t nowSeconds);

}  // namespace zelvora::backend::auth
