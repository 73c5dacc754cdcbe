#pragma once

// Slows down guessing: after a few attempts for one identifier, each further attempt
// waits for its own time slot, the slots drawing further apart with every attempt until
// one succeeds. Attempts are booked when they arrive, so a burst of parallel guesses is
// spaced out as much as a sequence is. Pure logic: the caller passes the time.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zelvora::backend::auth {

struct ThrottlePolicy {
  int freeAttempts = 3;
  std::int64_t firstDelayMs = 1000;
  std::int64_t maxDelayMs = 30'000;
  std::int64_t forgetAfterMs = 900'000;  // a quiet identifier starts afresh
  std::size_t maxTracked = 10'000;       // bounds the memory a flood of names can take
};

class SignInThrottle {
 public:
  explicit SignInThrottle(ThrottlePolicy policy = {}) : policy_(policy) {}

  // Books an attempt; answers how many milliseconds it must wait before being checked.
  std::int64_t reserve(std::string_view identifier, std::int64_t nowMs);
  void succeeded(std::string_view identifier);

 private:
  struct Entry {
    int attempts = 0;
    std::int64_t lastSlotMs = 0;
  };
  void makeRoom(std::int64_t nowMs);

  ThrottlePolicy policy_;
  std::mutex mu_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zelvora::backend::auth
