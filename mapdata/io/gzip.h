#pragma once

// gzip streams (RFC 1952) for the map files. Compression is deterministic: the header carries
// no file name and no time, so the same input always gives the same bytes.

#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvora::mapdata {

Result<std::string> gzipCompress(std::string_view data);
Result<std::string> gzipDecompress(std::string_view data);

}  // namespace zelvora::mapdata
