/*
 * Checks parseOptions with a table of argument lists and usageText with a list of expected
 * fragments. Each row gives the arguments, the expected status and, where they differ from the
 * defaults, the expected values or error text. One loop runs all rows, so a new parsing case needs
 * just a row.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace zelvora::host {
namespace {

using Status = ParsedOptions::Status;

// Trailing members have defaults, so a row can stop at the last value it cares about. Rows that
// expect an error spell out the port and flags just to reach `problem`.
struct Case {
  std::vector<std::string> args;
  Status status;
  std::int64_t port = kDefaultPort;
  bool headless = false;
  bool version = false;
  std::string problem = {};
};

TEST(ParseOptions, Table) {
  // Some rows traced: 0x1_0 drops its prefix and reads 1 and 0 in base 16, giving 16; 010 is
  // octal, giving 8; -headless=1 followed by -headless=F ends as false, because the later one
  // wins. -1 and 70000 are accepted, as the parser does not check the port's range.
  const Case cases[] = {
      {{}, Status::kRun},
      {{"-headless"}, Status::kRun, kDefaultPort, true},
      {{"--headless"}, Status::kRun, kDefaultPort, true},
      {{"-no-browser"}, Status::kRun, kDefaultPort, true},
      {{"-headless=true"}, Status::kRun, kDefaultPort, true},
      {{"-headless=false"}, Status::kRun, kDefaultPort, false},
      {{"-headless=1", "-headless=F"}, Status::kRun, kDefaultPort, false},
      {{"-port=0", "-headless"}, Status::kRun, 0, true},
      {{"-port", "8080"}, Status::kRun, 8080},
      {{"--port", "8080"}, Status::kRun, 8080},
      {{"-port=-1"}, Status::kRun, -1},
      {{"-port", "-5"}, Status::kRun, -5},
      {{"-port=70000"}, Status::kRun, 70000},
      {{"-port=0x10"}, Status::kRun, 16},
      {{"-port=010"}, Status::kRun, 8},
      {{"-port=0x1_0"}, Status::kRun, 16},
      {{"-version", "-port=1"}, Status::kRun, 1, false, true},
      // Parsing stops at the first non-option; the rest is ignored.
      {{"extra", "-bogus"}, Status::kRun},
      {{"-headless", "file", "-port=x"}, Status::kRun, kDefaultPort, true},
      {{"--", "-bogus"}, Status::kRun},
      {{"-", "-bogus"}, Status::kRun},
      // Help and errors.
      {{"-h"}, Status::kHelp},
      {{"--help"}, Status::kHelp},
      {{"-help=1"}, Status::kHelp},
      {{"-bogus"},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "flag provided but not defined: -bogus"},
      {{"-port"}, Status::kBadOption, kDefaultPort, false, false, "flag needs an argument: -port"},
      // Digits may be grouped with underscores only after a base prefix.
      {{"-port=1_000"},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "invalid value \"1_000\" for flag -port: parse error"},
      {{"-port=abc"},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "invalid value \"abc\" for flag -port: parse error"},
      {{"-port="},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "invalid value \"\" for flag -port: parse error"},
      {{"-port=99999999999999999999"},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "invalid value \"99999999999999999999\" for flag -port: value out of range"},
      {{"-headless=yes"},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "invalid boolean value \"yes\" for -headless: parse error"},
      {{"-headless", "-version=maybe\n"},
       Status::kBadOption,
       kDefaultPort,
       false,
       false,
       "invalid boolean value \"maybe\\n\" for -version: parse error"},
      {{"---port"}, Status::kBadOption, kDefaultPort, false, false, "bad flag syntax: ---port"},
      {{"-=1"}, Status::kBadOption, kDefaultPort, false, false, "bad flag syntax: -=1"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    const ParsedOptions parsed = parseOptions(c.args);
    EXPECT_EQ(parsed.status, c.status);
    EXPECT_EQ(parsed.problem, c.problem);
    // Help and error results carry default options, so there is nothing more to compare.
    if (c.status != Status::kRun) continue;
    EXPECT_EQ(parsed.options.port, c.port);
    // Goes through headlessMode() so that -no-browser counts as well as -headless.
    EXPECT_EQ(parsed.options.headlessMode(), c.headless);
    EXPECT_EQ(parsed.options.version, c.version);
  }
}

TEST(ParseOptions, UsageNamesEveryOptionWithItsHelpAndDefault) {
  const std::string usage = usageText();
  // Written out rather than taken from the table, so a change to the help text must be made here
  // too. The 47821 inside it is plain text, while the one usageText puts after `default` comes
  // from kDefaultPort.
  const std::string portHelp =
      "Local loopback HTTP port (47821 in GUI mode; 0 allowed only with -headless)";
  for (const std::string& text :
       {std::string("-headless"), std::string("-no-browser"), std::string("Alias for -headless"),
        std::string("-version"), std::string("Print version and exit"), std::string("-port int"),
        portHelp + " (default 47821)",
        std::string("Run embedded HTTP server without mutex, tray, or desktop browser window")}) {
    // Looks for each fragment anywhere in the text; order and layout are not checked.
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace zelvora::host
