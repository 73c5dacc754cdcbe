/*
 * Creates or loads a text secret and lets the file system decide which. An exclusive open that
 * succeeds means this call made the file, so it writes fresh random hex there and returns it; an
 * open that fails because the file exists leads to reading it instead. Both ways give the secret
 * without its line end, so the creating run and later ones return the same string.
 */
#include "backend/auth/secret_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "backend/core/crypto.h"
#include "backend/core/fault.h"

namespace zelvora::backend::auth {

namespace {

constexpr std::size_t kMinimumSecretLength = 32;

std::string hexOf(const std::string& bytes) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  for (const char byte : bytes) {
    out.push_back(kHex[static_cast<unsigned char>(byte) >> 4]);
    out.push_back(kHex[static_cast<unsigned char>(byte) & 0xF]);
  }
  return out;
}

Error fileError(const std::string& what, const std::string& path) {
  return fault(Fault::Internal, what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

Result<std::string> loadOrCreateSecret(const std::string& path) {
  // O_EXCL: of two servers starting at once, one writes and the other reads.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // 32 random bytes become 64 hex characters, twice the minimum that the read path demands.
    const std::string secret = hexOf(randomBytes(32));
    const std::string line = secret + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) return fileError("cannot write the JWT secret file", path);
    return secret;
  }
  // Only EEXIST leads on to the read; a missing folder, for one, ends here.
  if (errno != EEXIST) return fileError("cannot create the JWT secret file", path);

  std::ifstream in(path, std::ios::binary);
  if (!in) return fileError("cannot read the JWT secret file", path);
  std::ostringstream contents;
  contents << in.rdbuf();
  std::string secret = contents.str();
  // A line end left in would become part of the key. Only the end is trimmed: "abc \r\n" loses
  // three characters, while leading and inner blanks stay.
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' ||
                             secret.back() == ' ' || secret.back() == '\t')) {
    secret.pop_back();
  }
  // Measured after the trim, so padding with blanks does not help a short secret.
  if (secret.size() < kMinimumSecretLength) {
    return fault(Fault::Internal, "the JWT secret in " + path + " is shorter than " +
                                      std::to_string(kMinimumSecretLength) + " characters");
  }
  return secret;
}

}  // namespace zelvora::backend::auth
