/*
 * Hashes and verifies passwords with libsodium, and draws random ones, one of which is hashed as
 * the decoy.
 */
#include "backend/auth/password.h"

#include <sodium.h>

#include "backend/core/crypto.h"
#include "backend/core/fault.h"

namespace zelvora::backend::auth {

Result<std::string> hashPassword(std::string_view password) {
  std::string hash(crypto_pwhash_STRBYTES, '\0');
  if (crypto_pwhash_str(hash.data(), password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return fault(Fault::Internal, "out of memory while hashing a password");
  }
  // libsodium ends the text with a zero byte inside the fixed-size buffer; without the cut, the
  // padding would become part of the returned hash.
  hash.resize(hash.find('\0'));
  return hash;
}

bool verifyPassword(std::string_view password, const std::string& hash) {
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

const std::string& decoyPasswordHash() {
  // Hashed once, on the first call, and shared by later calls.
  static const std::string hash = [] {
    auto made = hashPassword(randomPassword(24));
    return made ? made.value() : std::string();
  }();
  return hash;
}

std::string randomPassword(std::size_t length) {
  // Leaves out i, l, o, I, O, 0 and 1; 55 characters remain.
  constexpr std::string_view kAlphabet = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string password;
  for (std::size_t i = 0; i < length; ++i) {
    password.push_back(kAlphabet[randomBelow(static_cast<unsigned>(kAlphabet.size()))]);
  }
  return password;
}

}  // namespace zelvora::backend::auth
