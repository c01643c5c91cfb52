/*
 * Checks a per-peer token bucket. Each address gets its own bucket, which starts full at the burst
 * and refills at a steady rate, and every call passes an explicit time point. The table of
 * addresses stays bounded, yet a flooding peer is still held back.
 */
#include "console/core/remote/remote_rate_limit.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

using namespace std::chrono_literals;

TEST(RemoteRateLimitTest, AFloodingPeerIsSlowedDownAndOthersAreNot) {
  RemoteRateLimit limit(5, 10);
  const auto start = RemoteRateLimit::Clock::time_point{} + 1h;
  int taken = 0;
  for (int i = 0; i < 50; ++i) taken += limit.Take("10.0.0.9", start) ? 1 : 0;
  EXPECT_EQ(taken, 5) << "the burst";
  EXPECT_TRUE(limit.Take("10.0.0.8", start)) << "another peer has its own bucket";
  // At 10 tokens a second, 50ms adds half a token, which is too little to take one, while 100ms
  // adds exactly one.
  EXPECT_FALSE(limit.Take("10.0.0.9", start + 50ms)) << "half a token";
  EXPECT_TRUE(limit.Take("10.0.0.9", start + 100ms)) << "one token refilled";
  taken = 0;
  for (int i = 0; i < 50; ++i) taken += limit.Take("10.0.0.9", start + 10s) ? 1 : 0;
  EXPECT_EQ(taken, 5) << "the bucket refills to the burst, no further";
}

TEST(RemoteRateLimitTest, ACrowdOfAddressesDoesNotGrowTheTableWithoutEnd) {
  RemoteRateLimit limit(2, 1);
  const auto now = RemoteRateLimit::Clock::time_point{} + 1h;
  for (std::size_t i = 0; i < 10 * RemoteRateLimit::kMaxPeers; ++i) {
    EXPECT_TRUE(limit.Take("peer" + std::to_string(i), now));
  }
  // The bounded table still slows a flood.
  int taken = 0;
  for (int i = 0; i < 20; ++i) taken += limit.Take("flood", now) ? 1 : 0;
  EXPECT_EQ(taken, 2);
}

}  // namespace
}  // namespace tavir
