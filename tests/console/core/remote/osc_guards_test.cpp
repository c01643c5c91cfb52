/*
 * Checks the three guards in front of the OSC server: a per-sender budget of messages per second,
 * a bounded table of subscribers that renew and expire, and the filter that decides which sender
 * addresses are heard at all. OscSenderBudget keeps a separate share for each sender address.
 * OscSubscriptions is keyed by address and port. OscSenderAllowed reads only allowNetwork and the
 * oscSenders list from RemoteSettings.
 */
#include "console/core/remote/osc_guards.h"

#include <gtest/gtest.h>

namespace tavir {
namespace {

// A fixed time point that every test time is an offset from, so no result depends on the real
// clock.
const OscClock::time_point kStart{std::chrono::hours(1)};

TEST(OscSenderBudget, EachSenderGetsItsShareOfEachSecond) {
  // A budget of 3 per sender: takes at 0, 1 and 2 ms use up the flooder's share, so a fourth at
  // 500 ms, still inside the same second, is refused.
  OscSenderBudget budget(3);
  const std::uint32_t flooder = 0x7F000001, other = 0x7F000002;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.Take(flooder, kStart + std::chrono::milliseconds(i)));
  EXPECT_FALSE(budget.Take(flooder, kStart + std::chrono::milliseconds(500)));
  // Another sender is not slowed by the flood.
  EXPECT_TRUE(budget.Take(other, kStart + std::chrono::milliseconds(600)));
  // A new second, a new share.
  EXPECT_TRUE(budget.Take(flooder, kStart + std::chrono::milliseconds(1000)));
}

TEST(OscSubscriptions, BoundedRenewableAndExpiring) {
  OscSubscriptions subscriptions;
  // All subscribers share address 1 and differ by port alone, so the table fills with
  // kMaxSubscribers endpoints of one host.
  for (std::uint16_t port = 1; port <= OscSubscriptions::kMaxSubscribers; ++port)
    EXPECT_EQ(OscSubscriptions::Added::kNew, subscriptions.Subscribe({1, port}, kStart));
  // Full: a newcomer does not push out a working client; a known one renews.
  EXPECT_EQ(OscSubscriptions::Added::kFull, subscriptions.Subscribe({2, 1}, kStart));
  // Renewing halfway through the lifetime restarts only this endpoint's clock. At kStart +
  // kLifetime the others, subscribed at kStart, have reached their full age and go, while {1, 1}
  // stays.
  const auto renewedAt = kStart + OscSubscriptions::kLifetime / 2;
  EXPECT_EQ(OscSubscriptions::Added::kRenewed, subscriptions.Subscribe({1, 1}, renewedAt));
  EXPECT_EQ(OscSubscriptions::kMaxSubscribers, subscriptions.size());

  subscriptions.Expire(kStart + OscSubscriptions::kLifetime);
  ASSERT_EQ(1u, subscriptions.size());
  EXPECT_EQ((OscEndpoint{1, 1}), subscriptions.Endpoints()[0]);
  // The room freed by expiry now lets in the newcomer that was refused while the table was full.
  EXPECT_EQ(OscSubscriptions::Added::kNew,
            subscriptions.Subscribe({2, 1}, kStart + OscSubscriptions::kLifetime));
  // Removal goes by address alone, so every port of address 1 would go; here only {1, 1} is left
  // of it.
  subscriptions.UnsubscribeAddress(1);
  ASSERT_EQ(1u, subscriptions.size());
  EXPECT_EQ((OscEndpoint{2, 1}), subscriptions.Endpoints()[0]);
  // {2, 1} subscribed at kStart + kLifetime, so at kStart + 2.5 × kLifetime it is 1.5 lifetimes
  // old and expires.
  subscriptions.Expire(renewedAt + OscSubscriptions::kLifetime * 2);
  EXPECT_EQ(0u, subscriptions.size());
}

}  // namespace
}  // namespace tavir

namespace tavir {
namespace {

TEST(OscSenderAllowed, LoopbackAlwaysTheNetworkOnlyWhenAllowedAndListed) {
  RemoteSettings settings;
  settings.oscSenders = {0xC0A80105};  // 192.168.1.5
  struct Case {
    bool allowNetwork;
    std::uint32_t sender;
    bool taken;
  } const cases[] = {
      {false, 0x7F000001, true}, {false, 0x7F0A0B0C, true}, {false, 0xC0A80105, false},
      {true, 0xC0A80105, true},  {true, 0xC0A80106, false}, {true, 0x7F000001, true},
      {true, 0x00000000, false},
  };
  // With allowNetwork off only the 0x7F senders pass, even the listed 192.168.1.5. With it on, a
  // listed sender also passes, but an unlisted one and address zero are still refused.
  for (const Case& c : cases) {
    settings.allowNetwork = c.allowNetwork;
    EXPECT_EQ(c.taken, OscSenderAllowed(settings, c.sender)) << c.allowNetwork << " " << std::hex << c.sender;
  }
}

}  // namespace
}  // namespace tavir
