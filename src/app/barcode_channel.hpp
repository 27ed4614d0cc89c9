// The barcode channel: scanners and terminals send BarcodeEvent records, and
// every subscriber (the forwarder to the window, above all) receives each
// event sent after it subscribed. A subscriber has room for 64 events; one
// that falls further behind loses the oldest and is told how many, and goes on.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"

namespace pos::app {

// The payload of the window event "barcode-event".
struct BarcodeEvent {
  std::string kind;
  std::string barcode;
  std::string device;
  std::string mode;
  friend bool operator==(const BarcodeEvent&, const BarcodeEvent&) = default;
};
POS_RECORD(BarcodeEvent, "BarcodeEvent",
           field("kind", &BarcodeEvent::kind, required),
           field("barcode", &BarcodeEvent::barcode, required),
           field("device", &BarcodeEvent::device, required),
           field("mode", &BarcodeEvent::mode, required));

class BarcodeChannel {
 public:
  static constexpr std::size_t kCapacity = 64;

  struct Lagged {
    std::uint64_t missed;
  };
  struct Closed {};
  using Received = std::variant<BarcodeEvent, Lagged, Closed>;

  class Receiver {
   public:
    // Waits for the next event; Lagged once after events were lost; Closed
    // when the channel closed or `stop` was requested.
    Received recv(std::stop_token stop);

   private:
    friend class BarcodeChannel;
    std::mutex mutex_;
    std::condition_variable_any ready_;
    std::deque<BarcodeEvent> queue_;
    std::uint64_t missed_ = 0;
    bool closed_ = false;
  };

  std::shared_ptr<Receiver> subscribe();
  // Delivered to every live subscriber; lost when nobody listens.
  void send(const BarcodeEvent& event);
  void close();

 private:
  std::mutex mutex_;
  std::vector<std::weak_ptr<Receiver>> receivers_;
  bool closed_ = false;
};

}  // namespace pos::app
