// The set-up step: once the page server is up, frees the local ports of the
// shop's services and starts the long-running tasks in their fixed order.
// Services that later work adds are started at their place in the order;
// until then each place is a named step that starts nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/barcode_channel.hpp"
#include "app/port_cleanup.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::app {

struct SetupInputs {
  bool is_terminal = false;
  std::shared_ptr<BarcodeChannel> barcodes;
  // Sends one window event to every open page.
  std::function<void(std::string_view name, std::string_view payload_json)> emit;
  PortCleanupTiming port_timing;
  bool diagnostics_enabled = false;
  // The shop database of the staff tasks and the notification service;
  // without it neither is started.
  db::Database* db = nullptr;
  // The tasks' clock; empty means the system clock.
  std::function<std::chrono::system_clock::time_point()> clock;
  // Notification events to the owner's channels; empty refuses them, as
  // before the notification service has started.
  std::function<void(std::string_view type, const json::Value& event)> dispatch_notification;
  // The shop's data folder, for the notification service's keys.
  std::filesystem::path data_dir;
};

// The ports freed before the servers start, in order (45459 in server mode).
std::vector<std::uint16_t> ports_to_free(bool is_terminal);

// Forwards every barcode event to the window as "barcode-event". Falling
// behind is logged and forwarding goes on; it ends only when the channel
// closes or the program stops.
void forward_barcode_events(std::stop_token stop, std::shared_ptr<BarcodeChannel::Receiver> receiver,
                            std::function<void(std::string_view, std::string_view)> emit);

// Runs the step; the tasks it starts live in the returned threads, stopped
// and joined when they are destroyed.
std::vector<std::jthread> run_setup_step(const SetupInputs& inputs);

}  // namespace pos::app
