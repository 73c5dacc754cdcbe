/*
 * Books sign-in attempts into time slots, counted per pair of address and identifier. Reserving
 * finds or creates the entry, works out the earliest slot and hands back a booking that keeps the
 * throttle alive; the caller waits and then marks the booking checked or drops it. Either way the
 * booking settles with its entry exactly once, and only a checked one raises the count. One mutex
 * guards the entries, since bookings may settle on other threads than the one that reserved.
 */
#include "backend/auth/signin_throttle.h"

#include <algorithm>

namespace zelvora::backend::auth {

ThrottleBooking::ThrottleBooking(std::shared_ptr<SignInThrottle> throttle, std::string key,
                                 std::uint64_t generation, std::int64_t slotMs, std::int64_t waitMs)
    : throttle_(std::move(throttle)),
      key_(std::move(key)),
      generation_(generation),
      slotMs_(slotMs),
      waitMs_(waitMs) {}

ThrottleBooking::~ThrottleBooking() {
  if (!checked_) throttle_->settle(key_, generation_, slotMs_, false);
}

// A second call does nothing, and the flag also stops the destructor from settling again.
void ThrottleBooking::checked() {
  if (checked_) return;
  checked_ = true;
  throttle_->settle(key_, generation_, slotMs_, true);
}

std::shared_ptr<SignInThrottle> SignInThrottle::make(ThrottlePolicy policy) {
  // The constructor is private, so make_shared cannot reach it; a shared_ptr must own the object
  // for shared_from_this to work in reserve.
  return std::shared_ptr<SignInThrottle>(new SignInThrottle(policy));
}

namespace {

std::string keyOf(std::string_view identifier, std::string_view address) {
  std::string key(address);
  key.push_back('\n');
  key.append(identifier);
  return key;
}

}  // namespace

ThrottleAnswer SignInThrottle::reserve(std::string_view identifier, std::string_view address,
                                       std::int64_t nowMs) {
  const std::lock_guard lock(mu_);
  const std::string key = keyOf(identifier, address);
  auto found = entries_.find(key);
  if (found != entries_.end() && found->second.pending.empty() &&
      nowMs - found->second.lastSeenMs > policy_.forgetAfterMs) {
    entries_.erase(found);
    found = entries_.end();
  }
  if (found == entries_.end()) {
    makeRoom(nowMs);
    Entry fresh;
    // The number tells this entry from an earlier one under the same key, so that old bookings
    // cannot settle against it.
    fresh.generation = nextGeneration_++;
    fresh.lastCheckedSlotMs = nowMs;
    fresh.lastSeenMs = nowMs;
    found = entries_.emplace(key, std::move(fresh)).first;
  }
  Entry& entry = found->second;
  // Pending attempts count like checked ones, otherwise a parallel burst would find every attempt
  // free.
  const auto attempts = entry.checked + static_cast<int>(entry.pending.size());
  std::int64_t slot = nowMs;
  if (attempts >= policy_.freeAttempts) {
    // The cap keeps the shift below within 64 bits however long the guessing goes on.
    const int doublings = std::min(attempts - policy_.freeAttempts, 30);
    const std::int64_t gap = std::min(policy_.firstDelayMs << doublings, policy_.maxDelayMs);
    std::int64_t last = entry.lastCheckedSlotMs;
    if (!entry.pending.empty()) last = std::max(last, *entry.pending.rbegin());
    // With the default policy and a burst at time 0, attempts four to seven get gaps of 1, 2, 4
    // and 8 s and so slots at 1, 3, 7 and 15 s. The eighth would land at 31 s, past the 30 s
    // limit, and is told to retry after 1 s.
    slot = std::max(nowMs, last + gap);
  }
  const std::int64_t wait = slot - nowMs;
  if (wait > policy_.maxDelayMs) return {nullptr, wait - policy_.maxDelayMs};
  entry.pending.insert(slot);
  entry.lastSeenMs = std::max(entry.lastSeenMs, slot);
  return {std::make_unique<ThrottleBooking>(shared_from_this(), key, entry.generation, slot, wait),
          0};
}

void SignInThrottle::succeeded(std::string_view identifier, std::string_view address) {
  const std::lock_guard lock(mu_);
  entries_.erase(keyOf(identifier, address));
}

void SignInThrottle::settle(const std::string& key, std::uint64_t generation, std::int64_t slotMs,
                            bool checked) {
  const std::lock_guard lock(mu_);
  const auto found = entries_.find(key);
  // An entry forgotten or started afresh since the booking owes it nothing.
  if (found == entries_.end() || found->second.generation != generation) return;
  Entry& entry = found->second;
  // Several attempts can share a slot; erasing by iterator removes one of them, erasing by value
  // would remove all.
  if (const auto slot = entry.pending.find(slotMs); slot != entry.pending.end()) {
    entry.pending.erase(slot);
  }
  if (checked) {
    entry.checked += 1;
    entry.lastCheckedSlotMs = std::max(entry.lastCheckedSlotMs, slotMs);
  }
}

void SignInThrottle::makeRoom(std::int64_t nowMs) {
  if (entries_.size() < policy_.maxTracked) return;
  std::erase_if(entries_, [&](const auto& item) {
    return item.second.pending.empty() && nowMs - item.second.lastSeenMs > policy_.forgetAfterMs;
  });
  // If dropping quiet entries was not enough, the least recently seen go, even with bookings
  // pending; those later find no entry and settle into nothing.
  while (entries_.size() >= policy_.maxTracked) {
    const auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.lastSeenMs < b.second.lastSeenMs; });
    entries_.erase(oldest);
  }
}

}  // namespace zelvora::backend::auth
