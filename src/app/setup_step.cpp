#include "app/setup_step.hpp"

#include "app/startup_log.hpp"
#include "base/log.hpp"
#include "notifications/notification_service.hpp"
#include "staff/staff_tasks.hpp"

namespace pos::app {
namespace {

auto logger() { return log::target("app_lib"); }

// A service whose subsystem is not part of this build: its place in the order
// is kept, and the debug log says that nothing was started there.
void not_built(std::string_view service) { logger()->debug("{}: not part of this build; nothing started", service); }

}  // namespace

std::vector<std::uint16_t> ports_to_free(bool is_terminal) {
  std::vector<std::uint16_t> ports = {45456, 45457, 45458, 45462};
  if (!is_terminal) ports.push_back(45459);
  return ports;
}

void forward_barcode_events(std::stop_token stop, std::shared_ptr<BarcodeChannel::Receiver> receiver,
                            std::function<void(std::string_view, std::string_view)> emit) {
  for (;;) {
    auto received = receiver->recv(stop);
    if (auto* event = std::get_if<BarcodeEvent>(&received)) {
      emit("barcode-event", json::to_text(*event));
    } else if (auto* lagged = std::get_if<BarcodeChannel::Lagged>(&received)) {
      logger()->warn("Barcode forwarder fell behind: {} barcode event(s) were not shown; forwarding goes on",
                     lagged->missed);
    } else {
      return;
    }
  }
}

std::vector<std::jthread> run_setup_step(const SetupInputs& inputs) {
  std::vector<std::jthread> tasks;
  startup_log("setup(): entered — the page server is up and serving the window");
  logger()->info("Checking for stale port holders...");
  if (inputs.barcodes) {
    tasks.emplace_back(forward_barcode_events, inputs.barcodes->subscribe(), inputs.emit);
  }
  for (std::uint16_t port : ports_to_free(inputs.is_terminal)) free_port(port, inputs.port_timing);
  logger()->info("Port cleanup complete — starting servers");
  not_built("MCP bridge");
  not_built("WebSocket server (port 45457)");
  not_built("LAN discovery (UDP 45456)");
  if (inputs.db != nullptr) {
    tasks.push_back(notifications::start_notification_service(*inputs.db, inputs.data_dir, inputs.emit));
  } else {
    not_built("notification database initialiser");
  }
  not_built("backup scheduler");
  if (inputs.diagnostics_enabled) not_built("lock watchdog");
  if (inputs.db) {
    const staff::StaffTaskContext staff_tasks{.db = inputs.db,
                                              .clock = staff::TaskClock{.now = inputs.clock, .sleep_until = {}},
                                              .hand_over = staff::hand_over_through(inputs.dispatch_notification)};
    tasks.emplace_back(staff::exception_sweep_task, staff_tasks);
    tasks.emplace_back(staff::alert_delivery_task, staff_tasks);
    tasks.emplace_back(staff::mobile_delivery_task, staff_tasks);
    tasks.emplace_back(staff::owner_visibility_generator, staff_tasks);
  } else {
    not_built("exception sweep");
    not_built("employee alert delivery");
    not_built("staff mobile delivery");
    not_built("owner-visibility generator");
  }
  if (!inputs.is_terminal) {
    not_built("kitchen display server (port 45458)");
    not_built("terminal API server (port 45459)");
  }
  not_built("CCTV bridge");
  if (inputs.is_terminal) not_built("terminal auto-connect");
  not_built("contract-signing server (ports 45462 and 45463)");
  not_built("contract-signing session clean-up");
  logger()->info("All servers started (mode: {})", inputs.is_terminal ? "terminal" : "server");
  return tasks;
}

}  // namespace pos::app
