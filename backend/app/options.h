#pragma once

// The command line:
//   zelvora-backend serve --db FILE [--port N] [--publishable-key KEY] [--jwt-secret-file F]
//   zelvora-backend seed-demo --db FILE [--password PW]
//   zelvora-backend seed-empty --db FILE [--password PW]
//   zelvora-backend check --db FILE
//   zelvora-backend accounts --db FILE
// Flags take their value as the next argument or after "=".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/result.h"

namespace zelvora::backend::app {

// The key the default client build carries; a publishable key is public by design.
inline constexpr std::string_view kDevelopmentPublishableKey =
    "sb_publishable_ZelvoraLocalDevelopmentKey_v1_0";
inline constexpr std::uint16_t kDefaultPort = 54321;

struct ServeOptions {
  std::string db;
  std::uint16_t port = kDefaultPort;
  std::string publishableKey{kDevelopmentPublishableKey};
  std::string jwtSecretFile;  // default: the database file's name + ".jwt-secret"
};

struct SeedOptions {
  std::string db;
  std::optional<std::string> password;
  bool empty = false;  // seed-empty: a company with its manager alone
};

struct CheckOptions {
  std::string db;
};

// Lists each active account with what it may do, for the demo's sign-in list.
struct AccountsOptions {
  std::string db;
};

using Command = std::variant<ServeOptions, SeedOptions, CheckOptions, AccountsOptions>;

Result<Command> parseCommandLine(const std::vector<std::string_view>& args);

std::string_view usageText();

}  // namespace zelvora::backend::app
