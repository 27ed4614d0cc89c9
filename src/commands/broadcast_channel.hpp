// One-to-many delivery of texts inside the process: every receiver subscribed
// at the time of a send gets the text, in the order sent. A receiver that
// falls behind by more than its queue's room loses the oldest texts and is
// told how many it lost. Sending never waits for receivers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos::commands {

class BroadcastChannel {
 public:
  static constexpr std::size_t kDefaultCapacity = 64;

  class Receiver {
   public:
    // The oldest waiting text, or none when nothing waits.
    std::optional<std::string> try_receive();
    // Waits up to `timeout` for a text.
    std::optional<std::string> receive_for(std::chrono::milliseconds timeout);
    // How many texts were dropped for this receiver since the last call.
    std::uint64_t take_lagged();

   private:
    friend class BroadcastChannel;
    explicit Receiver(std::size_t capacity) : capacity_(capacity) {}
    void push(const std::shared_ptr<const std::string>& text);
    std::optional<std::string> pop_locked();

    std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::shared_ptr<const std::string>> queue_;
    std::uint64_t lagged_ = 0;
  };

  explicit BroadcastChannel(std::size_t capacity = kDefaultCapacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  // A new receiver; it sees the texts sent from now on, until it is released.
  std::shared_ptr<Receiver> subscribe();
  // Hands `text` to every live receiver; answers how many got it (0: dropped).
  std::size_t send(std::string_view text);

 private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::vector<std::weak_ptr<Receiver>> receivers_;
};

}  // namespace pos::commands
