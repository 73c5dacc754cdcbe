/*
 * Exercises listenLoopback against real loopback sockets: refused ports, an ephemeral bind, a port
 * in use and one freed midway. HeldPort occupies a port to force bind failures, and the Sleeper
 * callbacks count the pauses without waiting, so the number of attempts can be read from the
 * number of sleeps.
 */
#include "host/listener.h"

#include <gtest/gtest.h>

namespace zelvora::host {
namespace {

namespace asio = boost::asio;
using std::chrono::milliseconds;

// A listener that holds a free loopback port for the length of a test.
struct HeldPort {
  asio::io_context io;
  // Port 0 lets the system pick a free port, which port() reads back. `io` must stay declared
  // above, since members are built in order and the acceptor needs it.
  asio::ip::tcp::acceptor holder{io, {asio::ip::make_address_v4("127.0.0.1"), 0}};
  std::int64_t port() const { return holder.local_endpoint().port(); }
};

TEST(ListenLoopback, RefusesPortsBeforeAnyAttempt) {
  asio::io_context io;
  int sleeps = 0;
  const Sleeper count = [&](milliseconds) { ++sleeps; };
  struct Case {
    std::int64_t port;
    bool allowEphemeral;
    const char* message;
    int code;
  };
  const Case cases[] = {
      {0, false, kEphemeralPortMessage, kEphemeralPortError},
      {-1, false, kEphemeralPortMessage, kEphemeralPortError},
      {70000, false, "invalid TCP port: 70000", 0},
      {-1, true, "invalid TCP port: -1", 0},
      {70000, true, "invalid TCP port: 70000", 0},
  };
  // The -1 rows differ by mode: without ephemeral ports the port <= 0 check answers first, with
  // code 1; with them the range check answers, with code 0.
  for (const auto& c : cases) {
    auto result = listenLoopback(io, c.port, c.allowEphemeral, 15, milliseconds(200), count);
    ASSERT_FALSE(result.ok()) << c.port;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(result.error().code, c.code);
  }
  EXPECT_EQ(sleeps, 0);
}

TEST(ListenLoopback, EphemeralPortBindsLoopbackOnly) {
  asio::io_context io;
  auto result = listenLoopback(io, 0, true, 15, milliseconds(200));
  ASSERT_TRUE(result.ok()) << result.error().message;
  const auto endpoint = result.value().local_endpoint();
  EXPECT_NE(endpoint.port(), 0);
  EXPECT_EQ(endpoint.address().to_string(), "127.0.0.1");
}

TEST(ListenLoopback, GraphicalModeRetriesAHeldPortSixteenTimes) {
  HeldPort held;
  int sleeps = 0;
  milliseconds slept{0};
  auto result =
      listenLoopback(held.io, held.port(), false, 15, milliseconds(200), [&](milliseconds delay) {
        ++sleeps;
        slept += delay;
      });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(sleeps, 15);  // 16 attempts
  // 15 sleeps of 200 ms; none follows the sixteenth failure.
  EXPECT_EQ(slept, milliseconds(3000));
  EXPECT_NE(result.error().message.find("listen tcp 127.0.0.1:" + std::to_string(held.port())),
            std::string::npos);
  EXPECT_EQ(result.error().code, 0);
}

TEST(ListenLoopback, HeadlessModeTriesOnce) {
  HeldPort held;
  int sleeps = 0;
  // Allowing ephemeral ports limits the call to one attempt, even for a fixed port and 15 retries.
  auto result = listenLoopback(held.io, held.port(), true, 15, milliseconds(200),
                               [&](milliseconds) { ++sleeps; });
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(sleeps, 0);
}

TEST(ListenLoopback, PortFreedDuringTheRetriesIsTaken) {
  auto held = std::make_unique<HeldPort>();
  const auto port = held->port();
  // The new listener needs a context of its own, because the held one is destroyed during the
  // call.
  asio::io_context io;
  int sleeps = 0;
  auto result = listenLoopback(io, port, false, 15, milliseconds(200), [&](milliseconds) {
    // Attempts 1 to 3 fail; the port is released in the third sleep and attempt 4 binds it.
    if (++sleeps == 3) held.reset();
  });
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(sleeps, 3);
  EXPECT_EQ(result.value().local_endpoint().port(), port);
}

TEST(ListenLoopback, NoRetriesOrNoDelayMeansNoSleeping) {
  HeldPort held;
  int sleeps = 0;
  const Sleeper count = [&](milliseconds) { ++sleeps; };
  EXPECT_FALSE(listenLoopback(held.io, held.port(), false, 0, milliseconds(200), count).ok());
  // Four attempts are made here, but a zero delay skips the sleeper.
  EXPECT_FALSE(listenLoopback(held.io, held.port(), false, 3, milliseconds(0), count).ok());
  EXPECT_EQ(sleeps, 0);
}

}  // namespace
}  // namespace zelvora::host
