#include "backend/auth/signin_throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvora::backend::auth {
namespace {

struct Attempt {
  std::int64_t atMs;
  std::int64_t expectedWaitMs;
};

struct Case {
  const char* name;
  std::vector<Attempt> attempts;  // all for one identifier, none succeeding
};

TEST(SignInThrottle, SpacesAttemptsAfterTheFreeOnes) {
  const std::vector<Case> cases = {
      {"three free attempts", {{0, 0}, {0, 0}, {0, 0}}},
      {"a burst is spaced 1 s, 2 s, 4 s apart",
       {{0, 0}, {0, 0}, {0, 0}, {0, 1000}, {0, 3000}, {0, 7000}}},
      {"a slow guesser waits only what is left of the gap",
       {{0, 0}, {0, 0}, {0, 0}, {1500, 0}, {2000, 1500}}},
      {"the gap stops growing at 30 s",
       {{0, 0},
        {0, 0},
        {0, 0},
        {0, 1000},
        {0, 3000},
        {0, 7000},
        {0, 15000},
        {0, 31000},
        {0, 61000},
        {0, 91000}}},
      {"a quiet quarter of an hour starts afresh",
       {{0, 0}, {0, 0}, {0, 0}, {0, 1000}, {16 * 60'000 + 1000, 0}}},
  };
  for (const auto& c : cases) {
    SignInThrottle throttle;
    for (std::size_t i = 0; i < c.attempts.size(); ++i) {
      EXPECT_EQ(throttle.reserve("driver1a", c.attempts[i].atMs), c.attempts[i].expectedWaitMs)
          << c.name << ", attempt " << i + 1;
    }
  }
}

TEST(SignInThrottle, CountsEachIdentifierApartAndForgetsOnSuccess) {
  SignInThrottle throttle;
  for (int i = 0; i < 3; ++i) throttle.reserve("driver1a", 0);
  EXPECT_EQ(throttle.reserve("driver1b", 0), 0);
  EXPECT_EQ(throttle.reserve("driver1a", 0), 1000);
  throttle.succeeded("driver1a");
  EXPECT_EQ(throttle.reserve("driver1a", 0), 0);
}

TEST(SignInThrottle, BoundsTheIdentifiersItTracks) {
  ThrottlePolicy policy;
  policy.maxTracked = 4;
  SignInThrottle throttle(policy);
  for (int i = 0; i < 100; ++i) throttle.reserve("name-" + std::to_string(i), i);
  // The most recent identifiers are still tracked; a burst on one is still slowed.
  for (int i = 0; i < 2; ++i) throttle.reserve("name-99", 100);
  EXPECT_EQ(throttle.reserve("name-99", 100), 1000);
}

}  // namespace
}  // namespace zelvora::backend::auth
