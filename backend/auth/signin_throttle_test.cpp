/*
 * Drives the throttle with made-up times, so no case really waits. The first test is a table: each
 * row lists attempts with their arrival, the wait expected and what becomes of the booking, and a
 * single loop plays them on a fresh throttle. The other two cover what the table leaves out:
 * clearing an entry on success and evicting entries when the table is full.
 */
#include "backend/auth/signin_throttle.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelvora::backend::auth {
namespace {

constexpr std::string_view kHere = "127.0.0.1";
constexpr std::string_view kElsewhere = "127.0.0.9";

// What becomes of an attempt once booked.
enum class Then {
  Checked,  // the password was checked and was wrong
  Dropped,  // the client left before the check
  Held,     // still waiting at the end of the case
};

struct Attempt {
  std::int64_t atMs;
  std::int64_t expectedWaitMs;  // -1: refused at once
  Then then = Then::Checked;
  std::string_view address = kHere;
};

struct Case {
  const char* name;
  std::vector<Attempt> attempts;  // all for one identifier, none succeeding
};

TEST(SignInThrottle, SpacesAttemptsAfterTheFreeOnes) {
  // The waits follow from the default policy. For the slow guesser, the attempt at 1500 finds its
  // 1 s gap already over and takes slot 1500; the next gap is 2 s, so its slot is 3500 and an
  // arrival at 2000 waits 1500. In the refusal case the two refused attempts must not count: at 16
  // 000 the gap is still 16 s after slot 15 000, which gives 31 000 and a wait of 15 000.
  const std::vector<Case> cases = {
      {"three free attempts", {{0, 0}, {0, 0}, {0, 0}}},
      {"a burst is spaced 1 s, 2 s, 4 s apart",
       {{0, 0}, {0, 0}, {0, 0}, {0, 1000}, {0, 3000}, {0, 7000}}},
      {"a burst still waiting is spaced the same",
       {{0, 0, Then::Held},
        {0, 0, Then::Held},
        {0, 0, Then::Held},
        {0, 1000, Then::Held},
        {0, 3000, Then::Held}}},
      {"a slow guesser waits only what is left of the gap",
       {{0, 0}, {0, 0}, {0, 0}, {1500, 0}, {2000, 1500}}},
      {"no attempt waits past 30 s: later ones are refused at once",
       {{0, 0},
        {0, 0},
        {0, 0},
        {0, 1000},
        {0, 3000},
        {0, 7000},
        {0, 15000},
        {0, -1},
        {0, -1},
        {16'000, 15'000}}},
      {"a quiet quarter of an hour starts afresh",
       {{0, 0}, {0, 0}, {0, 0}, {0, 1000}, {16 * 60'000 + 1000, 0}}},
      {"guesses dropped before their check keep nobody waiting",
       {{0, 0},
        {0, 0},
        {0, 0},
        {0, 1000, Then::Dropped},
        {0, 1000, Then::Dropped},
        {0, 1000, Then::Dropped},
        {0, 1000, Then::Dropped},
        {100, 900}}},
      {"a dropped guess between held ones gives back only its own slot",
       {{0, 0}, {0, 0}, {0, 0}, {0, 1000, Then::Held}, {0, 3000, Then::Dropped}, {0, 3000}}},
      {"guesses from one address never slow another",
       {{0, 0},
        {0, 0},
        {0, 0},
        {0, 1000, Then::Held},
        {0, 3000, Then::Held},
        {0, 0, Then::Checked, kElsewhere},
        {0, 0, Then::Checked, kElsewhere}}},
  };
  for (const auto& c : cases) {
    const auto throttle = SignInThrottle::make();
    // Keeps held bookings alive until the case ends; destroying one earlier would give its slot
    // back.
    std::vector<std::unique_ptr<ThrottleBooking>> held;
    for (std::size_t i = 0; i < c.attempts.size(); ++i) {
      const auto& attempt = c.attempts[i];
      auto answer = throttle->reserve("driver1a", attempt.address, attempt.atMs);
      if (attempt.expectedWaitMs < 0) {
        EXPECT_EQ(answer.booking, nullptr) << c.name << ", attempt " << i + 1;
        EXPECT_GT(answer.retryAfterMs, 0) << c.name << ", attempt " << i + 1;
        // A refusal carries no booking, so the checks below must not run.
        continue;
      }
      ASSERT_NE(answer.booking, nullptr) << c.name << ", attempt " << i + 1;
      EXPECT_EQ(answer.booking->waitMs(), attempt.expectedWaitMs)
          << c.name << ", attempt " << i + 1;
      // A dropped attempt needs no branch: its booking dies with answer at the end of this pass,
      // before the next attempt is reserved.
      if (attempt.then == Then::Checked) answer.booking->checked();
      if (attempt.then == Then::Held) held.push_back(std::move(answer.booking));
    }
  }
}

TEST(SignInThrottle, CountsEachIdentifierApartAndForgetsOnSuccess) {
  const auto throttle = SignInThrottle::make();
  // Three checked attempts use up the free ones, so the next on this name has to wait while
  // another name does not.
  for (int i = 0; i < 3; ++i) throttle->reserve("driver1a", kHere, 0).booking->checked();
  EXPECT_EQ(throttle->reserve("driver1b", kHere, 0).booking->waitMs(), 0);
  // Held across the success below, so that it outlives the entry it was booked in.
  auto held = throttle->reserve("driver1a", kHere, 0);
  EXPECT_EQ(held.booking->waitMs(), 1000);
  throttle->succeeded("driver1a", kHere);
  EXPECT_EQ(throttle->reserve("driver1a", kHere, 0).booking->waitMs(), 0);
  // The booking of the entry that was cleared settles into nothing.
  held.booking->checked();
  // The old booking carries the generation of the erased entry, so the new one is left without a
  // checked attempt.
  EXPECT_EQ(throttle->reserve("driver1a", kHere, 0).booking->waitMs(), 0);
}

TEST(SignInThrottle, BoundsTheIdentifiersItTracks) {
  ThrottlePolicy policy;
  policy.maxTracked = 4;
  const auto throttle = SignInThrottle::make(policy);
  // Arrival times rise with the number, so once four names are tracked each newcomer pushes out
  // the one seen longest ago.
  for (int i = 0; i < 100; ++i) {
    throttle->reserve("name-" + std::to_string(i), kHere, i).booking->checked();
  }
  // The most recent identifiers are still tracked; a burst on one is still slowed.
  for (int i = 0; i < 2; ++i) throttle->reserve("name-99", kHere, 100).booking->checked();
  EXPECT_EQ(throttle->reserve("name-99", kHere, 100).booking->waitMs(), 1000);
}

}  // namespace
}  // namespace zelvora::backend::auth
