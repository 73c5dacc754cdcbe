#pragma once

// Slows down guessing: after a few attempts at one identifier from one address, each
// further attempt waits for its own time slot, the slots drawing further apart with every
// attempt until one succeeds. Attempts are booked when they arrive, so a burst of parallel
// guesses is spaced out as much as a sequence is. A booking whose attempt is dropped
// unchecked (its client left) gives its slot back, so guesses sent and abandoned keep
// nobody waiting; and since each address counts apart, guesses from one place never make
// the real user wait at another. An attempt whose slot lies beyond the longest wait is
// refused at once rather than held. Pure logic: the caller passes the time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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

class SignInThrottle;

// One booked attempt. Checking it (checked()) makes it count; destroying it unchecked
// gives its slot back.
class ThrottleBooking {
 public:
  ThrottleBooking(std::shared_ptr<SignInThrottle> throttle, std::string key,
                  std::uint64_t generation, std::int64_t slotMs, std::int64_t waitMs);
  ~ThrottleBooking();
  ThrottleBooking(const ThrottleBooking&) = delete;
  ThrottleBooking& operator=(const ThrottleBooking&) = delete;

  std::int64_t waitMs() const { return waitMs_; }
  void checked();

 private:
  std::shared_ptr<SignInThrottle> throttle_;
  std::string key_;
  std::uint64_t generation_;
  std::int64_t slotMs_;
  std::int64_t waitMs_;
  bool checked_ = false;
};

// Either a booking, or the time after which an attempt may be booked again.
struct ThrottleAnswer {
  std::unique_ptr<ThrottleBooking> booking;
  std::int64_t retryAfterMs = 0;
};

class SignInThrottle : public std::enable_shared_from_this<SignInThrottle> {
 public:
  static std::shared_ptr<SignInThrottle> make(ThrottlePolicy policy = {});

  // Books an attempt at the identifier from the address.
  ThrottleAnswer reserve(std::string_view identifier, std::string_view address, std::int64_t nowMs);
  void succeeded(std::string_view identifier, std::string_view address);

 private:
  explicit SignInThrottle(ThrottlePolicy policy) : policy_(policy) {}
  friend class ThrottleBooking;

  struct Entry {
    std::uint64_t generation = 0;
    int checked = 0;  // attempts that were checked and failed
    std::int64_t lastCheckedSlotMs = 0;
    std::multiset<std::int64_t> pending;  // slots of attempts not checked yet
    std::int64_t lastSeenMs = 0;
  };
  void makeRoom(std::int64_t nowMs);
  void settle(const std::string& key, std::uint64_t generation, std::int64_t slotMs, bool checked);

  ThrottlePolicy policy_;
  std::mutex mu_;
  std::uint64_t nextGeneration_ = 1;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zelvora::backend::auth
