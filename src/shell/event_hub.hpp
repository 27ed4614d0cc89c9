// Window events ("barcode-event", ...) on their way to every open page. Each
// page's event stream is one subscriber with a bounded queue: a page that
// stops reading loses its oldest events, never blocks the sender or the other
// pages.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pos::shell {

class EventSubscriber {
 public:
  virtual ~EventSubscriber() = default;
  // One server-sent-event frame; called from any thread, must not block.
  virtual void deliver(std::shared_ptr<const std::string> frame) = 0;
};

class EventHub {
 public:
  void subscribe(const std::shared_ptr<EventSubscriber>& subscriber);
  // Sends `payload_json` as the data of event `name` to every live subscriber.
  void emit(std::string_view name, std::string_view payload_json);
  std::size_t subscriber_count();

  // "event: <name>\ndata: <payload>\n\n"; a payload line break would end the
  // frame, so each line of the payload becomes its own data line.
  static std::string frame(std::string_view name, std::string_view payload_json);

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<EventSubscriber>> subscribers_;
};

}  // namespace pos::shell
