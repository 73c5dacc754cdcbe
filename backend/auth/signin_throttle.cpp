#include "backend/auth/signin_throttle.h"

#include <algorithm>

namespace zelvora::backend::auth {

std::int64_t SignInThrottle::reserve(std::string_view identifier, std::int64_t nowMs) {
  std::lock_guard lock(mu_);
  const std::string key(identifier);
  auto found = entries_.find(key);
  if (found != entries_.end() && nowMs - found->second.lastSlotMs > policy_.forgetAfterMs) {
    entries_.erase(found);
    found = entries_.end();
  }
  if (found == entries_.end()) {
    makeRoom(nowMs);
    found = entries_.emplace(key, Entry{0, nowMs}).first;
  }
  Entry& entry = found->second;
  std::int64_t slot = nowMs;
  if (entry.attempts >= policy_.freeAttempts) {
    const int doublings = std::min(entry.attempts - policy_.freeAttempts, 30);
    const std::int64_t gap = std::min(policy_.firstDelayMs << doublings, policy_.maxDelayMs);
    slot = std::max(nowMs, entry.lastSlotMs + gap);
  }
  entry.attempts += 1;
  entry.lastSlotMs = slot;
  return slot - nowMs;
}

void SignInThrottle::succeeded(std::string_view identifier) {
  std::lock_guard lock(mu_);
  entries_.erase(std::string(identifier));
}

void SignInThrottle::makeRoom(std::int64_t nowMs) {
  if (entries_.size() < policy_.maxTracked) return;
  std::erase_if(entries_, [&](const auto& item) {
    return nowMs - item.second.lastSlotMs > policy_.forgetAfterMs;
  });
  while (entries_.size() >= policy_.maxTracked) {
    const auto oldest = std::min_element(
        entries_.begin(), entries_.end(),
        [](const auto& a, const auto& b) { return a.second.lastSlotMs < b.second.lastSlotMs; });
    entries_.erase(oldest);
  }
}

}  // namespace zelvora::backend::auth
