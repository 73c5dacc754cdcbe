#pragma once

// The "Range" request header over a representation of known size.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelvora::server {

struct ByteRange {
  std::uint64_t start = 0;
  std::uint64_t length = 0;

  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

struct RangeRequest {
  enum class Kind {
    kWhole,          // no usable range: send the whole content
    kRanges,         // one or more satisfiable ranges
    kUnsatisfiable,  // valid ranges, none of which overlaps the content
  };
  Kind kind = Kind::kWhole;
  std::vector<ByteRange> ranges;
};

// A header that is absent, malformed or in another unit asks for the whole content, as
// does a set of ranges whose total exceeds the size (a client that would only make the
// response larger). Ranges that do not overlap are dropped; when none is left the
// request is unsatisfiable, except for empty content, which is simply sent whole.
RangeRequest parseRangeHeader(std::string_view header, std::uint64_t size);

}  // namespace zelvora::server
