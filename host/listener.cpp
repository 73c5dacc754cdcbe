/*
 * Opens the host's TCP acceptor on 127.0.0.1. listenLoopback checks the port, works out how many
 * attempts to make and calls listenOnce for each; the first success or the last failure is the
 * Result the caller gets.
 */
#include "host/listener.h"

#include <thread>

namespace zelvora::host {

namespace {

namespace asio = boost::asio;
using asio::ip::tcp;

// Each step runs only while `error` is clear, so the message carries the first failure.
Result<tcp::acceptor> listenOnce(asio::io_context& io, std::uint16_t port) {
  const tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), port);
  tcp::acceptor acceptor(io);
  boost::system::error_code error;
  acceptor.open(endpoint.protocol(), error);
#if !defined(_WIN32)
  // Lets a restart bind while old connections linger in TIME_WAIT; on Windows the same
  // option would let two listeners share the port, so it stays off there.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
#endif
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
  if (error) {
    return Error{"listen tcp 127.0.0.1:" + std::to_string(port) + ": bind: " + error.message()};
  }
  return acceptor;
}

}  // namespace

Result<tcp::acceptor> listenLoopback(asio::io_context& io, std::int64_t port, bool allowEphemeral,
                                     int retries, std::chrono::milliseconds retryDelay,
                                     const Sleeper& sleep) {
  if (!allowEphemeral && port <= 0) return Error{kEphemeralPortMessage, kEphemeralPortError};
  // The unsigned cast folds both bounds into one test: -1 becomes 2^64 - 1 and is refused like
  // 70000. It also keeps the narrowing to 16 bits below lossless.
  if (static_cast<std::uint64_t>(port) > 65535) {
    return Error{"invalid TCP port: " + std::to_string(port)};
  }
  const int attempts = (allowEphemeral || retries <= 0) ? 1 : retries + 1;
  Result<tcp::acceptor> result = Error{};
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    result = listenOnce(io, static_cast<std::uint16_t>(port));
    // Leaving on the last attempt avoids a useless sleep: 15 retries give 16 attempts and 15
    // sleeps.
    if (result.ok() || attempt == attempts) break;
    if (retryDelay.count() > 0) {
      if (sleep) {
        sleep(retryDelay);
      } else {
        std::this_thread::sleep_for(retryDelay);
      }
    }
  }
  return result;
}

}  // namespace zelvora::host
