#pragma once

// Password hashes: libsodium's Argon2id in its self-describing text form.

#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvora::backend::auth {

Result<std::string> hashPassword(std::string_view password);

bool verifyPassword(std::string_view password, const std::string& hash);

// A valid hash of a random password, to verify against when no account matches, so that
// an unknown identifier costs as long as a wrong password.
const std::string& decoyPasswordHash();

// A random password of letters and digits that cannot be confused with each other.
std::string randomPassword(std::size_t length);

}  // namespace zelvora::backend::auth
