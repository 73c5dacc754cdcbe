/*
 * Turns the host's arguments into a ParsedOptions and builds the matching usage text. parseOptions
 * walks the arguments once, looks each name up in kOptionSpecs, and sends the value through
 * parseBoolean and store or through parseInteger, depending on the option's Kind. The first error
 * ends the walk with a message wrapped by bad. The same table drives usageText, so a new option
 * needs a row there and a place where its value is stored.
 */
#include "host/options.h"

#include <array>
#include <limits>
#include <optional>
#include <string_view>

namespace zelvora::host {

namespace {

enum class Kind { kInteger, kBoolean };

struct OptionSpec {
  std::string_view name;
  Kind kind;
  std::string_view help;
};

// Sorted by name, the order of the usage text.
constexpr std::array<OptionSpec, 4> kOptionSpecs = {{
    {"headless", Kind::kBoolean,
     "Run embedded HTTP server without mutex, tray, or desktop browser window"},
    {"no-browser", Kind::kBoolean, "Alias for -headless"},
    {"port", Kind::kInteger,
     "Local loopback HTTP port (47821 in GUI mode; 0 allowed only with -headless)"},
    {"version", Kind::kBoolean, "Print version and exit"},
}};

std::optional<bool> parseBoolean(std::string_view text) {
  for (std::string_view yes : {"1", "t", "T", "true", "TRUE", "True"}) {
    if (text == yes) return true;
  }
  for (std::string_view no : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (text == no) return false;
  }
  return std::nullopt;
}

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above any base used here, so the caller's digit >= base test refuses such characters.
  return 99;
}

// A signed integer with an optional base prefix (0x, 0o, 0b, or a leading 0 for octal)
// and underscores between digits when a prefix is given; the error text on failure.
struct IntegerParse {
  std::int64_t value = 0;
  std::string_view error;
};

// Scans sign, prefix and digits in turn, building the magnitude unsigned so that -2^63 fits.
// `error` points to string literals, so the view stays valid after the return.
IntegerParse parseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  bool prefixed = false;
  if (text.size() >= 2 && text.front() == '0') {
    prefixed = true;
    // Setting bit 0x20 turns an upper-case letter into lower case, so 0X10 reads like 0x10.
    const char marker = static_cast<char>(text[1] | 0x20);
    if (marker == 'x' || marker == 'o' || marker == 'b') {
      base = marker == 'x' ? 16 : marker == 'o' ? 8 : 2;
      text.remove_prefix(2);
    } else {
      base = 8;  // a leading zero means octal and stays as a digit
    }
  }
  if (text.empty()) return {0, "parse error"};

  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  std::uint64_t magnitude = 0;
  bool outOfRange = false;
  char previous = '0';  // an underscore may follow a base prefix
  for (const char c : text) {
    if (c == '_') {
      if (!prefixed || previous == '_') return {0, "parse error"};
      previous = c;
      continue;
    }
    const int digit = digitValue(c);
    if (digit >= base) return {0, "parse error"};
    previous = c;
    // Tests before multiplying, so the unsigned arithmetic cannot wrap. For base 10 and limit
    // 9223372036854775807, a magnitude of 922337203685477580 may take a 7 but not an 8.
    if (magnitude >
        (limit - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
      // The scan goes on, so a bad character further along is still reported as a parse error
      // rather than a range error.
      outOfRange = true;
      continue;
    }
    magnitude = magnitude * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
  }
  if (previous == '_') return {0, "parse error"};
  if (outOfRange) return {0, "value out of range"};
  if (negative) {
    // 2^63 has no positive int64 form to negate, so the minimum is returned directly.
    return {magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                  : -static_cast<std::int64_t>(magnitude),
            {}};
  }
  return {static_cast<std::int64_t>(magnitude), {}};
}

// A text in double quotes with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, are copied unchanged instead of
    // comparing as negative.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const OptionSpec* findOption(std::string_view name) {
  for (const auto& spec : kOptionSpecs) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// Drops the options read so far; the caller gets the defaults along with the problem.
ParsedOptions bad(std::string problem) {
  return {ParsedOptions::Status::kBadOption, {}, std::move(problem)};
}

// A boolean row in kOptionSpecs without a line here would parse and then be silently ignored.
void store(Options& options, std::string_view name, bool value) {
  if (name == "headless") options.headless = value;
  if (name == "no-browser") options.noBrowser = value;
  if (name == "version") options.version = value;
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string> args) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.size() < 2 || arg.front() != '-') break;
    std::size_t dashes = 1;
    if (arg[1] == '-') {
      if (arg.size() == 2) break;  // "--" ends the options
      dashes = 2;
    }
    std::string_view name = arg.substr(dashes);
    if (name.empty() || name.front() == '-' || name.front() == '=') {
      return bad("bad flag syntax: " + std::string(arg));
    }
    std::optional<std::string_view> value;
    // Splits at the first '=', so a value may hold more of them; `-port=` gives an empty value,
    // which is not the same as a missing one.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    const OptionSpec* spec = findOption(name);
    if (spec == nullptr) {
      // Reached only because neither name is in the table; a value, as in -help=1, is ignored.
      if (name == "h" || name == "help") return {ParsedOptions::Status::kHelp, {}, {}};
      return bad("flag provided but not defined: -" + std::string(name));
    }
    if (spec->kind == Kind::kBoolean) {
      // A bare boolean means true and never takes the next argument: in `-headless false` the
      // second word ends the parsing.
      const auto flag = value ? parseBoolean(*value) : std::optional<bool>(true);
      if (!flag) {
        return bad("invalid boolean value " + quoted(*value) + " for -" + std::string(name) +
                   ": parse error");
      }
      store(parsed.options, name, *flag);
      continue;
    }
    if (!value) {
      if (i + 1 == args.size()) return bad("flag needs an argument: -" + std::string(name));
      // The next argument is taken even if it starts with a dash, so `-port -5` gives -5.
      value = args[++i];
    }
    const IntegerParse number = parseInteger(*value);
    if (!number.error.empty()) {
      return bad("invalid value " + quoted(*value) + " for flag -" + std::string(name) + ": " +
                 std::string(number.error));
    }
    // Stored without looking at the name, since port is the one integer option. The range is not
    // checked here: 70000 passes.
    parsed.options.port = number.value;
  }
  return parsed;
}

std::string usageText() {
  std::string text = "Usage of zelvora:\n";
  for (const auto& spec : kOptionSpecs) {
    text += "  -" + std::string(spec.name);
    if (spec.kind == Kind::kInteger) text += " int";
    text += "\n    \t" + std::string(spec.help);
    if (spec.kind == Kind::kInteger) text += " (default " + std::to_string(kDefaultPort) + ")";
    text += "\n";
  }
  return text;
}

}  // namespace zelvora::host
