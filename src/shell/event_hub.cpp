#include "shell/event_hub.hpp"

#include <algorithm>

namespace pos::shell {

void EventHub::subscribe(const std::shared_ptr<EventSubscriber>& subscriber) {
  std::lock_guard lock(mutex_);
  subscribers_.push_back(subscriber);
}

void EventHub::emit(std::string_view name, std::string_view payload_json) {
  auto frame_text = std::make_shared<const std::string>(frame(name, payload_json));
  std::vector<std::shared_ptr<EventSubscriber>> live;
  {
    std::lock_guard lock(mutex_);
    std::erase_if(subscribers_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : subscribers_) {
      if (auto strong = weak.lock()) live.push_back(std::move(strong));
    }
  }
  for (const auto& subscriber : live) subscriber->deliver(frame_text);
}

std::size_t EventHub::subscriber_count() {
  std::lock_guard lock(mutex_);
  std::erase_if(subscribers_, [](const auto& weak) { return weak.expired(); });
  return subscribers_.size();
}

std::string EventHub::frame(std::string_view name, std::string_view payload_json) {
  std::string out = "event: ";
  out += name;
  out += '\n';
  std::size_t start = 0;
  for (;;) {
    std::size_t end = payload_json.find('\n', start);
    out += "data: ";
    out += payload_json.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    out += '\n';
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out += '\n';
  return out;
}

}  // namespace pos::shell
