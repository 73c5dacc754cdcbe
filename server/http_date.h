#pragma once

// HTTP dates (IMF-fixdate, with the obsolete RFC 850 and asctime forms accepted when
// reading) as whole seconds since the Unix epoch, UTC.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvora::server {

using UnixSeconds = std::int64_t;

std::string formatHttpDate(UnixSeconds seconds);
std::optional<UnixSeconds> parseHttpDate(std::string_view text);

}  // namespace zelvora::server
