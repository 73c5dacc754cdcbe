// zelvora-backend: the stand-in for the hosted backend (see app/options.h for the
// command line). Only this file ends the process.

#include <sodium.h>

#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "backend/app/commands.h"
#include "backend/app/options.h"

int main(int argc, char** argv) {
  using namespace zelvora::backend::app;
  // Must come before any other use of libsodium; a negative result means failure, while a repeated
  // call gives 1 and passes.
  if (sodium_init() < 0) {
    std::cerr << "zelvora-backend: libsodium could not be initialised\n";
    return 1;
  }
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  auto command = parseCommandLine(args);
  if (!command) {
    std::cerr << "zelvora-backend: " << command.error().message << "\n" << usageText();
    // Status 2 marks a bad command line, apart from the 1 for a failed start.
    return 2;
  }
  // Each option type keeps only its own branch. The runners must share one return type, because
  // std::visit requires it of every alternative.
  return std::visit(
      [](const auto& options) {
        using T = std::decay_t<decltype(options)>;
        if constexpr (std::is_same_v<T, ServeOptions>) return runServe(options);
        if constexpr (std::is_same_v<T, SeedOptions>) return runSeedDemo(options);
        if constexpr (std::is_same_v<T, CheckOptions>) return runCheck(options);
        if constexpr (std::is_same_v<T, AccountsOptions>) return runAccounts(options);
      },
      command.value());
}
