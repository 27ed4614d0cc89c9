#include "app/barcode_channel.hpp"

namespace pos::app {

BarcodeChannel::Received BarcodeChannel::Receiver::recv(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, stop, [&] { return !queue_.empty() || missed_ > 0 || closed_; });
  if (missed_ > 0) {
    Lagged lagged{missed_};
    missed_ = 0;
    return lagged;
  }
  if (!queue_.empty()) {
    BarcodeEvent event = std::move(queue_.front());
    queue_.pop_front();
    return event;
  }
  return Closed{};
}

std::shared_ptr<BarcodeChannel::Receiver> BarcodeChannel::subscribe() {
  auto receiver = std::make_shared<Receiver>();
  std::lock_guard lock(mutex_);
  receiver->closed_ = closed_;
  receivers_.push_back(receiver);
  return receiver;
}

void BarcodeChannel::send(const BarcodeEvent& event) {
  std::vector<std::shared_ptr<Receiver>> live;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(receivers_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : receivers_) {
      if (auto strong = weak.lock()) live.push_back(std::move(strong));
    }
  }
  for (const auto& receiver : live) {
    {
      std::lock_guard lock(receiver->mutex_);
      if (receiver->queue_.size() >= kCapacity) {
        receiver->queue_.pop_front();
        ++receiver->missed_;
      }
      receiver->queue_.push_back(event);
    }
    receiver->ready_.notify_one();
  }
}

void BarcodeChannel::close() {
  std::vector<std::shared_ptr<Receiver>> live;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& weak : receivers_) {
      if (auto strong = weak.lock()) live.push_back(std::move(strong));
    }
  }
  for (const auto& receiver : live) {
    {
      std::lock_guard lock(receiver->mutex_);
      receiver->closed_ = true;
    }
    receiver->ready_.notify_all();
  }
}

}  // namespace pos::app
