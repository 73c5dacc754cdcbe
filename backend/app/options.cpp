/*
 * Turns the command-line arguments into one of four option structs held in a variant. The first
 * argument picks the command; the rest goes through one shared reader, which looks up each flag in
 * the map of setters that the command supplies. A setter checks its value and writes it straight
 * into the command's local struct, which is returned only if the whole line was accepted. The
 * first refusal ends the reading and comes back as an error with code 2.
 */
#include "backend/app/options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace zelvora::backend::app {

namespace {

constexpr std::string_view kUsage =
    "usage:\n"
    "  zelvora-backend serve --db FILE [--port N] [--publishable-key KEY] [--jwt-secret-file F]\n"
    "  zelvora-backend seed-demo --db FILE [--password PW]\n"
    "  zelvora-backend seed-empty --db FILE [--password PW]\n"
    "  zelvora-backend check --db FILE\n"
    "  zelvora-backend accounts --db FILE\n";

// Code 2 sets a wrong command line apart from a command that failed while running, which answers
// 1.
Error usageError(const std::string& message) { return Error{message, 2}; }

using Setter = std::function<Result<Ok>(std::string_view)>;

// Reads "--flag value" and "--flag=value" pairs with the given setters; --db is required.
Result<Ok> readFlags(std::string_view command, const std::vector<std::string_view>& args,
                     const std::map<std::string_view, Setter>& setters) {
  bool sawDb = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view flag = args[i];
    std::optional<std::string_view> value;
    // Only arguments beginning with "--" are split, and at the first "=", so a value may hold
    // further ones: "--db=a=b" gives the flag "--db" and the value "a=b".
    if (const auto eq = flag.find('='); eq != std::string_view::npos && flag.starts_with("--")) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    }
    // Stray words end here too: in "check x.db" the path is looked up as a flag and refused.
    const auto setter = setters.find(flag);
    if (setter == setters.end()) {
      return usageError("unknown flag " + std::string(flag) + " for " + std::string(command));
    }
    if (!value) {
      // The next argument is the value even if it begins with a dash, so "--port -1" reaches the
      // port setter, which refuses it. The increment keeps the loop from reading the value as a
      // flag.
      if (i + 1 >= args.size()) return usageError(std::string(flag) + " needs a value");
      value = args[++i];
    }
    // A repeated flag runs its setter again, so the last value stays: "--port 1 --port 2" leaves
    // 2.
    if (auto set = setter->second(*value); !set) return set.error();
    sawDb = sawDb || flag == "--db";
  }
  if (!sawDb) return usageError(std::string(command) + " needs --db FILE");
  return Ok{};
}

// The setter holds a reference to the target and a view of the flag name, so both must outlive it.
// The callers pass a field of a local struct and a literal.
Setter text(std::string& into, std::string_view flag) {
  return [&into, flag](std::string_view value) -> Result<Ok> {
    if (value.empty()) return usageError(std::string(flag) + " must not be empty");
    into = std::string(value);
    return Ok{};
  };
}

}  // namespace

Result<Command> parseCommandLine(const std::vector<std::string_view>& args) {
  if (args.empty()) return usageError("a command is required");
  const auto command = args.front();
  const std::vector<std::string_view> rest(args.begin() + 1, args.end());

  if (command == "serve") {
    ServeOptions options;
    auto read = readFlags(
        command, rest,
        {{"--db", text(options.db, "--db")},
         {"--port",
          [&](std::string_view value) -> Result<Ok> {
            unsigned port = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            // For an unsigned target from_chars accepts no sign and stops at the first character
            // that is no digit, so the whole value must be consumed: "8o" stops after the 8 and is
            // refused. The range is tested before the cast, which would turn 65536 into 0.
            if (ec != std::errc() || ptr != value.data() + value.size() || value.empty() ||
                port > 65535) {
              return usageError("--port must be a number from 0 to 65535");
            }
            options.port = static_cast<std::uint16_t>(port);
            return Ok{};
          }},
         {"--publishable-key",
          [&](std::string_view value) -> Result<Ok> {
            // Bytes from 128 up fail whether char is signed or not: as negative numbers they miss
            // the lower bound, as positive ones the upper.
            const bool printable =
                std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 127; });
            if (value.empty() || value.size() > 256 || !printable) {
              return usageError("--publishable-key must be 1 to 256 visible ASCII characters");
            }
            options.publishableKey = std::string(value);
            return Ok{};
          }},
         {"--jwt-secret-file", text(options.jwtSecretFile, "--jwt-secret-file")}});
    if (!read) return read.error();
    // Derived after the flags are read, so their order does not matter: "x.db" gives
    // "x.db.jwt-secret". Empty can only mean that the flag was absent, since its setter refuses an
    // empty value.
    if (options.jwtSecretFile.empty()) options.jwtSecretFile = options.db + ".jwt-secret";
    return Command(options);
  }
  if (command == "seed-demo" || command == "seed-empty") {
    SeedOptions options;
    // Both seeding commands share one struct and one set of flags; this field alone tells them
    // apart later.
    options.empty = command == "seed-empty";
    auto read = readFlags(
        command, rest,
        {{"--db", text(options.db, "--db")},
         {"--password", [&](std::string_view value) -> Result<Ok> {
            // The accounts are printed as space-separated words.
            if (value.empty() || value.find_first_of(" \t\r\n") != std::string_view::npos) {
              return usageError("--password must be non-empty, without spaces");
            }
            options.password = std::string(value);
            return Ok{};
          }}});
    if (!read) return read.error();
    return Command(options);
  }
  if (command == "check") {
    CheckOptions options;
    auto read = readFlags(command, rest, {{"--db", text(options.db, "--db")}});
    if (!read) return read.error();
    return Command(options);
  }
  if (command == "accounts") {
    AccountsOptions options;
    auto read = readFlags(command, rest, {{"--db", text(options.db, "--db")}});
    if (!read) return read.error();
    return Command(options);
  }
  return usageError("unknown command " + std::string(command));
}

std::string_view usageText() { return kUsage; }

}  // namespace zelvora::backend::app
