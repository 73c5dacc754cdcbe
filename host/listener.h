#pragma once

// The loopback listener: IPv4 127.0.0.1 only.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <functional>

#include "common/result.h"

namespace zelvora::host {

// Error code of the refusal to bind port 0 (or below) outside headless mode.
inline constexpr int kEphemeralPortError = 1;
inline constexpr const char* kEphemeralPortMessage =
    "ephemeral port 0 is only permitted in -headless mode";

using Sleeper = std::function<void(std::chrono::milliseconds)>;

// Binds 127.0.0.1:port. Makes one attempt when ephemeral ports are allowed or retries
// <= 0, else retries + 1, sleeping `retryDelay` between failed attempts.
Result<boost::asio::ip::tcp::acceptor> listenLoopback(boost::asio::io_context& io,
                                                      std::int64_t port, bool allowEphemeral,
                                                      int retries,
                                                      std::chrono::milliseconds retryDelay,
                                                      const Sleeper& sleep = {});

}  // namespace zelvora::host
