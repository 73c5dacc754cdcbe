/*
 * Wraps OpenSSL digests and libsodium randomness in functions on strings, and adds unpadded
 * base64url and time-ordered UUIDs. Strings serve as byte buffers here: random bytes and HMAC
 * results are raw and may contain zeros, while the hash and the encoders return printable text.
 * The functions keep no state apart from libsodium's one-time set-up, which those that use the
 * library trigger themselves.
 */
#include "backend/core/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace zelvora::backend {

namespace {

// sodium_init is idempotent and thread-safe; main refuses to start when it fails.
void ensureSodium() {
  // A function-local static is initialised once even when threads race, so later calls cost almost
  // nothing.
  static const int initialised = sodium_init();
  (void)initialised;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Must mirror the order of kAlphabet, or decoding would not undo encoding. Anything else gives -1,
// padding with '=' included.
int alphabetIndex(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

}  // namespace

std::string randomBytes(std::size_t count) {
  ensureSodium();
  std::string out(count, '\0');
  randombytes_buf(out.data(), out.size());
  return out;
}

unsigned randomBelow(unsigned bound) {
  ensureSodium();
  // Drawn without the bias that taking a random number modulo the bound would bring; a bound of 0
  // or 1 gives 0.
  return randombytes_uniform(bound);
}

std::string hmacSha256(std::string_view key, std::string_view message) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest.data(),
       &length);
  // The length is passed along because the digest may contain zero bytes, at which a plain C
  // string would end.
  return {reinterpret_cast<const char*>(digest.data()), length};
}

std::string sha256Hex(std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  std::string hex;
  hex.reserve(static_cast<std::size_t>(length) * 2);
  constexpr std::string_view kHex = "0123456789abcdef";
  for (unsigned i = 0; i < length; ++i) {
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

// The time taken does not show where two strings of equal length differ; a difference in length is
// answered at once.
bool constantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  ensureSodium();
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string base64UrlEncode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Three bytes make 24 bits, read as four groups of six from the top. 32 bytes give ten such
  // rounds and two bytes over, so 43 characters in all.
  for (; i + 3 <= bytes.size(); i += 3) {
    const auto n = (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16) |
                   (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                   static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    out.push_back(kAlphabet[(n >> 6) & 63]);
    out.push_back(kAlphabet[n & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The missing low bytes stay zero: one byte left gives two characters, two give three. The
    // byte 0xFF becomes "_w".
    std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[(n >> 18) & 63]);
    out.push_back(kAlphabet[(n >> 12) & 63]);
    if (rest == 2) out.push_back(kAlphabet[(n >> 6) & 63]);
  }
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  // One character over a multiple of four holds six bits, too few for a byte, so no encoding has
  // that length.
  if (text.size() % 4 == 1) return std::nullopt;
  std::string out;
  out.reserve(text.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = alphabetIndex(c);
    if (value < 0) return std::nullopt;
    // Bits already written out may fall off the top; only the lowest `bits` still matter. "_w"
    // brings in 12 bits, gives the byte 0xFF and leaves four zero bits, whereas "_x" leaves a one
    // and is refused below.
    buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // Leftover bits must be zero, so that every token has exactly one spelling.
  if ((buffer & ((1U << bits) - 1)) != 0) return std::nullopt;
  return out;
}

std::string newUuidV7(std::int64_t unixMillis) {
  auto bytes = randomBytes(16);
  const auto ms = static_cast<std::uint64_t>(unixMillis);
  // The low 48 bits of the time go in front, highest byte first, so ids from different
  // milliseconds sort by time.
  for (int i = 0; i < 6; ++i) bytes[i] = static_cast<char>((ms >> (40 - 8 * i)) & 0xFF);
  // The upper half of this byte is the version, 7; the lower half stays random.
  bytes[6] = static_cast<char>(0x70 | (static_cast<unsigned char>(bytes[6]) & 0x0F));
  // The top two bits are set to 10, the variant of standard UUIDs, leaving six random ones.
  bytes[8] = static_cast<char>(0x80 | (static_cast<unsigned char>(bytes[8]) & 0x3F));
  // 36 characters of text and the closing zero that snprintf writes.
  std::array<char, 37> text{};
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  std::snprintf(text.data(), text.size(),
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14],
                b[15]);
  return text.data();
}

}  // namespace zelvora::backend
