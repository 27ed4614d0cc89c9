// Work that blocks a thread (native dialogs, backup file work, device tools,
// the print spooler) runs on a pool of its own, never on the runtime's
// workers, so a dialog left open or a slow tool cannot starve the commands
// and servers that share the runtime.
//
// A command hands its body to `CommandContext::answer_from_pool` with the
// failure prefix of its kind of task: the body answers the call from the pool
// and the command worker is free at once. `run_blocking` is the waiting form,
// for callers that are not commands (start-up, tasks of their own). What the body reports itself passes through unchanged; a body
// that throws, or a task that the pool drops before it ran (the pool is
// shutting down), answers "<prefix><description of the failed task>".
//
// The body gets everything it needs moved in: it must not refer to the
// command's context, since it may outlive the waiting command's frame only
// when the pool itself is dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "base/result.hpp"

namespace pos::commands {

class BlockingPool {
 public:
  // Dialogs and device tools wait mostly on people and children, not the
  // processor, so the pool is wider than the machine.
  static constexpr std::size_t kDefaultThreads = 16;

  explicit BlockingPool(std::size_t threads = kDefaultThreads) : pool_(threads == 0 ? 1 : threads) {}
  // Tasks still waiting are dropped (their commands answer as cancelled);
  // running ones are waited for.
  ~BlockingPool() {
    pool_.stop();
    pool_.join();
  }
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Stops taking tasks out of the queue; the ones not started are dropped
  // when the pool goes.
  void stop() { pool_.stop(); }

  // Tasks handed over and not yet started.
  std::size_t queued() const { return queued_.load(); }

  template <class Fn>
  void post(Fn&& fn) {
    queued_.fetch_add(1);
    boost::asio::post(pool_, [token = QueuedToken(&queued_), fn = std::forward<Fn>(fn)]() mutable {
      token.release();
      fn();
    });
  }

 private:
  // Counts a task as queued until it starts or is dropped unstarted.
  class QueuedToken {
   public:
    explicit QueuedToken(std::atomic<std::size_t>* count) : count_(count) {}
    QueuedToken(QueuedToken&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
    QueuedToken(const QueuedToken&) = delete;
    QueuedToken& operator=(const QueuedToken&) = delete;
    QueuedToken& operator=(QueuedToken&&) = delete;
    ~QueuedToken() { release(); }
    void release() {
      if (count_ != nullptr) std::exchange(count_, nullptr)->fetch_sub(1);
    }

   private:
    std::atomic<std::size_t>* count_;
  };

  // Declared first so it outlives the pool's dropping of unstarted tasks.
  std::atomic<std::size_t> queued_{0};
  boost::asio::thread_pool pool_;
};

// The program's one pool for blocking work, made on first use.
inline BlockingPool& shared_blocking_pool() {
  static BlockingPool pool;
  return pool;
}

// The runtime's description of a failed task, which follows the prefix.
inline constexpr std::string_view kTaskCancelledText = "task was cancelled";
inline std::string task_panicked_text(std::string_view what) {
  if (what.empty()) return "task panicked";
  return "task panicked with message \"" + std::string(what) + "\"";
}

namespace detail {

template <class T>
struct BlockingResult {
  using type = Result<T>;
  static constexpr bool passes_through = false;
};
template <class T>
struct BlockingResult<Result<T>> {
  using type = Result<T>;
  static constexpr bool passes_through = true;
};

}  // namespace detail

// The result type of run_blocking for a body returning R: R itself when the
// body already answers a Result, else Result<R>.
template <class Fn>
using BlockingResultOf = typename detail::BlockingResult<std::invoke_result_t<std::decay_t<Fn>&>>::type;

// Runs `body` once on `pool` and waits for it. The body's own answer comes
// back unchanged (a Result body's failure too); a throw inside the body or a
// dropped task answers `failure_prefix` followed by the description.
template <class Fn>
BlockingResultOf<Fn> run_blocking(BlockingPool& pool, Fn&& body, std::string_view failure_prefix) {
  using Out = BlockingResultOf<Fn>;
  // The promise travels with the task: a task the pool drops destroys it
  // unfulfilled, which the waiting side reads as a broken promise.
  auto promise = std::make_unique<std::promise<Out>>();
  std::future<Out> answer = promise->get_future();
  std::string prefix(failure_prefix);
  pool.post([body = std::forward<Fn>(body), promise = std::move(promise), prefix]() mutable {
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<std::decay_t<Fn>&>>) {
        body();
        promise->set_value(Out{});
      } else {
        promise->set_value(Out(body()));
      }
    } catch (const std::exception& error) {
      promise->set_value(fail(prefix + task_panicked_text(error.what())));
    } catch (...) {
      promise->set_value(fail(prefix + task_panicked_text({})));
    }
  });
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return fail(std::string(failure_prefix) + std::string(kTaskCancelledText));
  }
}

// The same on the program's shared pool.
template <class Fn>
BlockingResultOf<Fn> run_blocking(Fn&& body, std::string_view failure_prefix) {
  return run_blocking(shared_blocking_pool(), std::forward<Fn>(body), failure_prefix);
}

}  // namespace pos::commands
