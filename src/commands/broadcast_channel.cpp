#include "commands/broadcast_channel.hpp"

#include <algorithm>
#include <utility>

namespace pos::commands {

void BroadcastChannel::Receiver::push(const std::shared_ptr<const std::string>& text) {
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= capacity_) {
      queue_.pop_front();
      ++lagged_;
    }
    queue_.push_back(text);
  }
  ready_.notify_one();
}

std::optional<std::string> BroadcastChannel::Receiver::pop_locked() {
  if (queue_.empty()) return std::nullopt;
  std::string text = *queue_.front();
  queue_.pop_front();
  return text;
}

std::optional<std::string> BroadcastChannel::Receiver::try_receive() {
  std::lock_guard lock(mutex_);
  return pop_locked();
}

std::optional<std::string> BroadcastChannel::Receiver::receive_for(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
  return pop_locked();
}

std::uint64_t BroadcastChannel::Receiver::take_lagged() {
  std::lock_guard lock(mutex_);
  return std::exchange(lagged_, 0);
}

std::shared_ptr<BroadcastChannel::Receiver> BroadcastChannel::subscribe() {
  std::shared_ptr<Receiver> receiver(new Receiver(capacity_));
  std::lock_guard lock(mutex_);
  receivers_.push_back(receiver);
  return receiver;
}

std::size_t BroadcastChannel::send(std::string_view text) {
  // The text is copied once and shared by every queue.
  const auto shared = std::make_shared<const std::string>(text);
  // Delivery happens under the channel's lock, so every receiver sees
  // concurrent sends in one and the same order.
  std::lock_guard lock(mutex_);
  std::size_t reached = 0;
  std::erase_if(receivers_, [&](const std::weak_ptr<Receiver>& weak) {
    auto receiver = weak.lock();
    if (!receiver) return true;
    receiver->push(shared);
    ++reached;
    return false;
  });
  return reached;
}

}  // namespace pos::commands
