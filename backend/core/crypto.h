#pragma once

// The few cryptographic primitives the stand-in needs, over libsodium and OpenSSL.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelvora::backend {

// Bytes from the operating system's cryptographic source.
std::string randomBytes(std::size_t count);

// A uniform integer in [0, bound).
unsigned randomBelow(unsigned bound);

std::string hmacSha256(std::string_view key, std::string_view message);
std::string sha256Hex(std::string_view data);

bool constantTimeEquals(std::string_view a, std::string_view b);

// URL-safe base64 without padding, as JSON Web Tokens use it.
std::string base64UrlEncode(std::string_view bytes);
// Refuses padding, other alphabets and impossible lengths.
std::optional<std::string> base64UrlDecode(std::string_view text);

// A lower-case UUID of the version 7 layout: 48 bits of milliseconds, then random bits.
std::string newUuidV7(std::int64_t unixMillis);

}  // namespace zelvora::backend
