// Blocking work handed to the pool: its own answers pass through, a body that
// throws or a task the pool drops answers "<prefix><description>", and work
// runs beside the caller rather than on it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "commands/blocking_task.hpp"

namespace pos::commands {
namespace {

TEST(BlockingTask, BodyAnswersPassThrough) {
  BlockingPool pool(2);
  const auto caller = std::this_thread::get_id();

  auto value = run_blocking(pool, [caller] { return std::this_thread::get_id() != caller; }, "Dialog thread error: ");
  ASSERT_TRUE(value);
  EXPECT_TRUE(*value) << "the body ran on the caller's thread";

  auto done = run_blocking(pool, [] {}, "Task error: ");
  EXPECT_TRUE(done);

  // A failure the body reports itself is not given the prefix.
  auto refused = run_blocking(pool, []() -> Result<std::string> { return fail("Backup folder is not writable"); },
                              "Backup thread error: ");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Backup folder is not writable");

  auto absent = run_blocking(pool, []() -> Result<std::optional<std::string>> { return std::nullopt; },
                             "Dialog thread error: ");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
}

TEST(BlockingTask, ThrowingBodyAnswersPrefixAndDescription) {
  BlockingPool pool(1);
  struct Case {
    std::function<int()> body;
    const char* prefix;
    const char* text;
  };
  const Case cases[] = {
      {[]() -> int { throw std::runtime_error("index out of bounds"); }, "Task error: ",
       "Task error: task panicked with message \"index out of bounds\""},
      {[]() -> int { throw 42; }, "Backup status thread error: ", "Backup status thread error: task panicked"},
  };
  for (const auto& c : cases) {
    auto answer = run_blocking(pool, c.body, c.prefix);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, c.text);
  }
  // The pool's thread survived both.
  EXPECT_EQ(run_blocking(pool, [] { return 7; }, "Task error: "), 7);
}

TEST(BlockingTask, DroppedTaskAnswersCancelled) {
  auto pool = std::make_unique<BlockingPool>(1);
  std::latch started(1);
  std::latch release(1);
  auto first = std::async(std::launch::async, [&] {
    return run_blocking(*pool, [&] { started.count_down(); release.wait(); return 1; }, "Task error: ");
  });
  started.wait();
  std::atomic<bool> ran{false};
  auto second = std::async(std::launch::async, [&] {
    return run_blocking(*pool, [&] { ran = true; return 2; }, "Task join error: ");
  });
  while (pool->queued() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pool->stop();
  release.count_down();
  pool.reset();  // waits for the running task, drops the queued one

  EXPECT_EQ(first.get(), 1);
  auto dropped = second.get();
  ASSERT_FALSE(dropped);
  EXPECT_EQ(dropped.error().message, "Task join error: task was cancelled");
  EXPECT_FALSE(ran);
}

TEST(BlockingTask, SlowBodiesDoNotQueueBehindEachOther) {
  BlockingPool pool(4);
  std::latch all_running(4);
  std::vector<std::future<Result<bool>>> waits;
  for (int i = 0; i < 4; ++i) {
    waits.push_back(std::async(std::launch::async, [&] {
      // Each body waits for the others: it only ends if all four run at once.
      return run_blocking(pool, [&] { all_running.arrive_and_wait(); return true; }, "Task error: ");
    }));
  }
  for (auto& wait : waits) EXPECT_EQ(wait.get(), true);
}

}  // namespace
}  // namespace pos::commands
