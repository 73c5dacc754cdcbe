#pragma once

// The secret that signs access tokens, kept in a file readable by its owner only.

#include <string>

#include "common/result.h"

namespace zelvora::backend::auth {

// Reads the secret from `path`; when the file does not exist yet, makes a random one and
// writes it there with mode 0600 first. A secret shorter than 32 characters is refused.
Result<std::string> loadOrCreateSecret(const std::string& path);

}  // namespace zelvora::backend::auth
