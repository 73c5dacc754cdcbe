// Feeds arbitrary request targets and Range headers through the asset server over a small
// tree, checking that every answer is well formed.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/byte_ranges.h"
#include "server/server.h"

namespace {

using zelvora::server::FileTree;

// Built on the first call and shared by later inputs, so each run pays only for its requests. The
// port given here has to match the Host field sent below.
const zelvora::server::Server& sampleServer() {
  static const auto server =
      zelvora::server::Server::New(FileTree({{"index.html", "<html><head></head></html>"},
                                             {"404.html", "missing"},
                                             {"assets/app.js", "console.log(1)"},
                                             {"map/tiles.pmtiles", "0123456789abcdef"}}),
                                   "1.0", 47821, 1797597296);
  return *server;
}

// Aborting, unlike a failed test expectation, ends the process, which is how the fuzzer notices a
// bad input.
void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The input is "<target>\n<range header>"; either part may be empty.
  const auto split = input.find('\n');
  // Without a newline, split is npos and the whole input becomes the target, with an empty range.
  const std::string_view target = input.substr(0, split);
  const std::string_view range = split == std::string_view::npos ? "" : input.substr(split + 1);

  // Covers an empty file, a single byte, and the 16 bytes of the sample tiles file.
  for (const std::uint64_t length : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{16}}) {
    const auto parsed = zelvora::server::parseRangeHeader(range, length);
    std::uint64_t total = 0;
    for (const auto& r : parsed.ranges) {
      // With length 0 no start can be below it, so any range returned for an empty file fails
      // here.
      check(r.length > 0 && r.start < length && r.start + r.length <= length);
      total += r.length;
    }
    // Ranges that each fit may still overlap; together they must not ask for more than the file
    // holds.
    check(total <= length);
  }

  for (const char* method : {"GET", "HEAD"}) {
    zelvora::server::Request request;
    request.method = method;
    request.target = std::string(target);
    // Names the sample server's own authority; with another value, origin-form targets would all
    // end at 421 and never reach the file code.
    request.headers.add("Host", "127.0.0.1:47821");
    if (!range.empty()) request.headers.add("Range", std::string(range));
    const auto response = sampleServer().ServeHTTP(request);
    // 421: an absolute-form target that names another authority.
    check(response.status == 200 || response.status == 206 || response.status == 404 ||
          response.status == 416 || response.status == 421);
    check(response.headers.get("X-Frame-Options") == "DENY");
    const auto length = response.headers.get("Content-Length");
    // A HEAD answer has to announce a length too, though it carries no body.
    check(!length.empty());
    if (request.method == "HEAD") {
      check(response.body.empty());
    } else {
      check(std::to_string(response.bodyText().size()) == length);
    }
  }
  return 0;
}
