/*
 * Tests the command-line parser through its public function: defaults, both spellings of a flag,
 * and refusals. Accepted lines are read with std::get, which throws if the parser chose another
 * command's struct. Refused lines stand in one table, each with a piece of the message it must
 * produce.
 */
#include "backend/app/options.h"

#include <gtest/gtest.h>

namespace zelvora::backend::app {
namespace {

Result<Command> parse(const std::vector<std::string_view>& args) { return parseCommandLine(args); }

TEST(Options, ReadsServeWithDefaults) {
  auto command = parse({"serve", "--db", "build/demo.db"});
  ASSERT_TRUE(command.ok()) << command.error().message;
  const auto& serve = std::get<ServeOptions>(command.value());
  EXPECT_EQ(serve.db, "build/demo.db");
  EXPECT_EQ(serve.port, 54321);
  EXPECT_EQ(serve.publishableKey, kDevelopmentPublishableKey);
  // Comparing with the constant alone would still pass after an edit to the constant; the fixed
  // length catches one that changes its size.
  EXPECT_EQ(serve.publishableKey.size(), 46U);
  // No secret file was given, so its name is the database path with the suffix added.
  EXPECT_EQ(serve.jwtSecretFile, "build/demo.db.jwt-secret");
}

TEST(Options, ReadsEveryFlagInBothSpellings) {
  // Mixes both spellings in one line and puts --db second, since flags may come in any order.
  auto command = parse({"serve", "--port=0", "--db", "x.db", "--publishable-key",
                        "sb_publishable_k", "--jwt-secret-file=/run/secret"});
  ASSERT_TRUE(command.ok()) << command.error().message;
  const auto& serve = std::get<ServeOptions>(command.value());
  // Port 0 is a legal value and must not be taken for an absent flag, which would give 54321.
  EXPECT_EQ(serve.port, 0);
  EXPECT_EQ(serve.publishableKey, "sb_publishable_k");
  EXPECT_EQ(serve.jwtSecretFile, "/run/secret");

  auto seed = parse({"seed-demo", "--db=x.db", "--password", "pw1"});
  ASSERT_TRUE(seed.ok());
  EXPECT_EQ(std::get<SeedOptions>(seed.value()).password, "pw1");
  // Without the flag the optional stays unset, which differs from an empty password; the parser
  // refuses the latter.
  EXPECT_FALSE(
      std::get<SeedOptions>(parse({"seed-demo", "--db", "x.db"}).value()).password.has_value());
  EXPECT_FALSE(std::get<SeedOptions>(seed.value()).empty);
  auto empty = parse({"seed-empty", "--db", "x.db", "--password=pw2"});
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(std::get<SeedOptions>(empty.value()).empty);
  EXPECT_EQ(std::get<SeedOptions>(empty.value()).password, "pw2");

  auto check = parse({"check", "--db", "x.db"});
  ASSERT_TRUE(check.ok());
  EXPECT_EQ(std::get<CheckOptions>(check.value()).db, "x.db");

  auto accounts = parse({"accounts", "--db=x.db"});
  ASSERT_TRUE(accounts.ok());
  EXPECT_EQ(std::get<AccountsOptions>(accounts.value()).db, "x.db");
  // The command alone is refused, because --db is required here as well.
  EXPECT_FALSE(parse({"accounts"}).ok());
}

TEST(Options, RefusesBadCommandLinesWithStatusTwo) {
  // Covers each stage of parsing: no command, an unknown one, a missing --db, a flag without a
  // value, values the setters refuse, and flags that belong to another command. In the line with
  // only --port, the port is accepted first and the missing --db is noticed after the last flag.
  const std::vector<std::pair<std::vector<std::string_view>, const char*>> cases = {
      {{}, "a command is required"},
      {{"start"}, "unknown command start"},
      {{"serve"}, "serve needs --db FILE"},
      {{"serve", "--port", "80"}, "serve needs --db FILE"},
      {{"serve", "--db"}, "--db needs a value"},
      {{"serve", "--db", ""}, "--db must not be empty"},
      {{"serve", "--db", "x", "--port", "-1"}, "--port must be a number from 0 to 65535"},
      {{"serve", "--db", "x", "--port", "65536"}, "--port must be a number from 0 to 65535"},
      {{"serve", "--db", "x", "--port", "8o"}, "--port must be a number from 0 to 65535"},
      {{"serve", "--db", "x", "--publishable-key", "has space"}, "--publishable-key must be"},
      {{"serve", "--db", "x", "--password", "pw"}, "unknown flag --password for serve"},
      {{"seed-demo", "--db", "x", "--port", "1"}, "unknown flag --port for seed-demo"},
      {{"seed-demo", "--db", "x", "--password", "a b"},
       "--password must be non-empty, without spaces"},
      {{"check", "x.db"}, "unknown flag x.db for check"},
  };
  for (const auto& [args, message] : cases) {
    auto command = parse(args);
    // An assertion, not an expectation, because the next lines read the error, which an accepted
    // line does not have.
    ASSERT_FALSE(command.ok()) << message;
    EXPECT_EQ(command.error().code, 2);
    // Searches for a fragment, so "--publishable-key must be" matches the longer sentence with the
    // limits.
    EXPECT_NE(command.error().message.find(message), std::string::npos) << command.error().message;
  }
}

}  // namespace
}  // namespace zelvora::backend::app
