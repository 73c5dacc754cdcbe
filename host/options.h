#pragma once

// The host's command line: options with one or two leading dashes, integer values after
// "=" or as the next argument, booleans bare or with "=true"/"=false". Parsing stops at
// the first argument that is not an option.

#include <cstdint>
#include <span>
#include <string>

namespace zelvora::host {

inline constexpr std::int64_t kDefaultPort = 47821;

struct Options {
  std::int64_t port = kDefaultPort;
  bool headless = false;
  bool noBrowser = false;
  bool version = false;

  bool headlessMode() const { return headless || noBrowser; }
};

struct ParsedOptions {
  enum class Status {
    kRun,
    kHelp,       // -h or -help: print the usage, exit 0
    kBadOption,  // print `problem` and the usage, exit 2
  };
  Status status = Status::kRun;
  Options options;
  std::string problem;
};

// `args` are the arguments after the program name.
ParsedOptions parseOptions(std::span<const std::string> args);

// Each option with its help text and default.
std::string usageText();

}  // namespace zelvora::host
