#pragma once

// Instants travel as ISO 8601 texts in UTC with milliseconds ("2025-01-31T09:15:02.123Z"),
// the form the browser's Date produces, so that the stored texts sort in time order.
// Business days are dates in the fixed zone UTC+3.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvora::backend {

using UnixMillis = std::int64_t;

std::string formatInstant(UnixMillis ms);

// Accepts a date ("2025-01-31", midnight UTC) or a date and time joined by "T" or a space,
// with optional seconds and fraction, and a zone "Z", "+HH", "+HHMM" or "+HH:MM" (none
// means UTC). Anything else, or an impossible date or time, gives nothing.
std::optional<UnixMillis> parseInstant(std::string_view text);

// The YYYY-MM-DD date of the instant in UTC+3.
std::string businessDateOf(UnixMillis ms);

UnixMillis systemNowMillis();

}  // namespace zelvora::backend
