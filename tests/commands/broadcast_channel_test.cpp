// The in-process channel to the terminal clients: every receiver gets every
// text in one order, a lagging receiver loses the oldest, a released one is
// dropped, and senders never wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "commands/broadcast_channel.hpp"

namespace pos::commands {
namespace {

TEST(BroadcastChannel, EveryCurrentReceiverGetsEveryTextInOrder) {
  BroadcastChannel channel;
  EXPECT_EQ(channel.send("before anyone listens"), 0u);
  auto first = channel.subscribe();
  auto second = channel.subscribe();
  EXPECT_EQ(channel.send("a"), 2u);
  EXPECT_EQ(channel.send("b"), 2u);
  for (auto* receiver : {first.get(), second.get()}) {
    EXPECT_EQ(receiver->try_receive(), "a");
    EXPECT_EQ(receiver->try_receive(), "b");
    EXPECT_EQ(receiver->try_receive(), std::nullopt);
  }
  second.reset();
  EXPECT_EQ(channel.send("c"), 1u);
  EXPECT_EQ(first->receive_for(std::chrono::milliseconds(10)), "c");
  EXPECT_EQ(first->receive_for(std::chrono::milliseconds(10)), std::nullopt);
}

TEST(BroadcastChannel, ALaggingReceiverKeepsTheNewestSixtyFour) {
  BroadcastChannel channel;
  auto slow = channel.subscribe();
  for (int i = 0; i < 70; ++i) channel.send(std::to_string(i));
  EXPECT_EQ(slow->take_lagged(), 6u);
  EXPECT_EQ(slow->take_lagged(), 0u);
  EXPECT_EQ(slow->try_receive(), "6");
  int left = 1;
  while (slow->try_receive()) ++left;
  EXPECT_EQ(left, 64);
}

TEST(BroadcastChannel, ConcurrentSendersReachEveryReceiverInOneOrder) {
  BroadcastChannel channel(1000);
  auto a = channel.subscribe();
  auto b = channel.subscribe();
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t)
    senders.emplace_back([&channel, t] {
      for (int i = 0; i < 100; ++i) channel.send(std::to_string(t) + ":" + std::to_string(i));
    });
  std::thread waiter([&] { EXPECT_TRUE(a->receive_for(std::chrono::seconds(5))); });
  for (auto& s : senders) s.join();
  waiter.join();
  std::vector<std::string> seen_a, seen_b;
  while (auto text = a->try_receive()) seen_a.push_back(*text);
  while (auto text = b->try_receive()) seen_b.push_back(*text);
  ASSERT_EQ(seen_b.size(), 400u);
  ASSERT_EQ(seen_a.size(), 399u);  // the waiter took the first
  EXPECT_TRUE(std::equal(seen_a.begin(), seen_a.end(), seen_b.begin() + 1));
}

}  // namespace
}  // namespace pos::commands
