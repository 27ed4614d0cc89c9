#include "app/app_run.hpp"

#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/barcode_channel.hpp"
#include "app/shell_helpers.hpp"
#include "app/data_folders.hpp"
#include "app/debug_log.hpp"
#include "app/keyboard_config.hpp"
#include "app/legacy_folders.hpp"
#include "app/setup_step.hpp"
#include "app/shell_commands.hpp"
#include "app/startup_log.hpp"
#include "base/log.hpp"
#include "commands/dispatch.hpp"
#include "commands/lock_diagnostics.hpp"
#include "schema/init_schema.hpp"
#include "db/settings.hpp"
#include "shell/bridge_server.hpp"
#include "shell/bridge_token.hpp"
#include "shell/shell_file.hpp"
#include "shell/single_instance.hpp"

#include "accounts/account_commands.hpp"
#include "backup/backup_commands.hpp"
#include "catalog/catalog_commands.hpp"
#include "catalogs/compatibility_commands.hpp"
#include "checkout/checkout_commands.hpp"
#include "customers/customer_commands.hpp"
#include "electronics/electronics_commands.hpp"
#include "pharmacy/pharmacy_commands.hpp"
#include "phone/phone_commands.hpp"
#include "purchasing/purchasing_commands.hpp"
#include "register/register_commands.hpp"
#include "restaurant/restaurant_commands.hpp"
#include "sales/sales_commands.hpp"
#include "staff/staff_commands.hpp"
#include "phone/deals/phone_deal_commands.hpp"
#include "phone/shop/phone_shop_commands.hpp"
#include "rentals/full_text_check.hpp"
#include "rentals/rentals_commands.hpp"
#include "commercial/commercial_commands.hpp"
#include "education/education_commands.hpp"
#include "phone/tools/phone_tool_commands.hpp"
#include "phone/security/phone_security_commands.hpp"
#include "notifications/notifications_commands.hpp"
#include "stock/stock_commands.hpp"

namespace pos::app {
namespace fs = std::filesystem;
namespace {

constexpr std::uint16_t kDefaultShellPort = 45461;
// Settings key that moves the page server to another port.
constexpr const char* kShellPortSetting = "window_shell_port";
constexpr const char* kSecondStartNotice =
    "Brantel is already open.\n\nOnly one Brantel can run at a time. Please use the window that is already open.";

auto logger() { return log::target("app_lib"); }

std::optional<std::uint16_t> parse_port(std::string_view text) {
  unsigned value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size() || value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// BRANTEL_SHELL_PORT (0: any free port), else the setting, else 45461.
std::uint16_t shell_port(const db::Database& database) {
  if (const char* value = std::getenv("BRANTEL_SHELL_PORT")) {
    if (auto port = parse_port(value)) return *port;
    logger()->warn("BRANTEL_SHELL_PORT {} is not a port; using the default", value);
  }
  if (auto stored = db::read_setting(database, kShellPortSetting); stored && *stored) {
    if (auto port = parse_port(**stored); port && *port != 0) return *port;
    logger()->warn("Setting {} ({}) is not a port; using {}", kShellPortSetting, **stored, kDefaultShellPort);
  }
  return kDefaultShellPort;
}

commands::CommandTable build_command_table(const std::shared_ptr<SharedConfig>& config) {
  commands::CommandTable table;
  register_settings_commands(table);
  register_config_commands(table, config);
  register_shell_helper_commands(table);
  accounts::register_account_commands(table);
  catalog::register_catalog_commands(table);
  checkout::register_checkout_commands(table);
  sales::register_sales_commands(table);
  backup::register_backup_commands(table);
  customers::register_customer_commands(table);
  register_shifts::register_register_commands(table);
  stock::register_stock_commands(table);
  purchasing::register_purchasing_commands(table);
  restaurant::register_restaurant_commands(table);
  pharmacy::register_pharmacy_commands(table);
  staff::register_staff_commands(table);
  phone::register_phone_commands(table);
  electronics::register_electronics_commands(table);
  catalogs::register_compatibility_commands(table);
  phone::register_phone_deal_commands(table);
  phone::register_phone_shop_commands(table);
  rentals::register_rentals_commands(table);
  commercial::register_commercial_commands(table);
  education::register_education_commands(table);
  phone::register_phone_tool_commands(table);
  phone::register_phone_security_commands(table);
  notifications::register_notifications_commands(table);
  return table;
}

// The exit handling, in order: media sidecar, MCP connection file, closing
// backup. The sidecar and the backup belong to later parts of the program.
void on_exit_event(const fs::path& folder) {
  startup_log("RunEvent::Exit received — shutting down");
  logger()->debug("media sidecar: not part of this build; nothing to stop");
  std::error_code ignored;
  fs::remove(folder / "mcp-bridge.json", ignored);
  fs::remove(folder / "mcp-bridge.json.tmp", ignored);
  logger()->debug("closing backup: not part of this build; nothing written");
}

int wait_for_stop_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  return signal;
}

}  // namespace

void run() {
  startup_log("run(): entering");
  const fs::path folder = data_folder();
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const fs::path debug_log = folder / "debug.log";
  truncate_oversized_debug_log(debug_log);
  install_debug_log(debug_log);
  std::fprintf(stderr, "Log file: %s\n", debug_log.c_str());
  logger()->info("{}", std::string(43, '='));
  logger()->info("  Brantel POS System v2.0.0 (Modern UI)");
  logger()->info("{}", std::string(43, '='));
  startup_log("run(): console logger initialised (debug log and standard error)");

  // One copy per data folder, decided before anything in the folder changes:
  // a second copy must not migrate folders or open the database under the
  // running one.
  auto lock = shell::InstanceLock::try_acquire(folder);
  if (!lock) raise_fault("Cannot take the single-instance lock: " + lock.error().message);
  if (!*lock) {
    startup_log("run(): Brantel is already running for this data folder; telling it and stopping");
    bool told = shell::notify_first_instance(folder, std::chrono::seconds(10));
    std::fprintf(stderr, "%s\n", told ? "Brantel is already open; the running copy was told."
                                      : "Brantel is already open, but the running copy could not be reached.");
    return;
  }

  std::error_code exists_error;
  const bool terminal_configured = fs::exists(folder / "terminal.json", exists_error);
  logger()->info("Terminal mode: Server (configured: {})", terminal_configured ? "true" : "false");

  migrate_legacy_folders(roaming_app_data_base(), local_app_data_base());

  if (auto fts = rentals::require_full_text_search(); !fts) {
    logger()->error("Start-up stopped: {}", fts.error().message);
    startup_log("run(): " + fts.error().message);
    raise_fault(fts.error().message);
  }
  auto opened = db::open_store_database();
  if (!opened) {
    logger()->error("Failed to initialize database: {}", opened.error().message);
    startup_log("run(): database init FAILED: " + opened.error().message);
    raise_fault("Database initialization failed: " + opened.error().message);
  }
  db::Database database = std::move(*opened);
  logger()->info("Database initialized successfully");
  startup_log("run(): database initialised");

  const std::string access_token_1 = shell::random_hex_token();
  const std::string access_token_2 = shell::random_hex_token();  // the kitchen display token
  auto barcodes = std::make_shared<BarcodeChannel>();
  commands::SessionStore session;
  logger()->info("Generated auth tokens for server connections");

  auto config = std::make_shared<SharedConfig>(folder, load_config(folder));

  startup_log("run(): about to build the window-shell application (this is where the page server starts)");
  // The page server, and with it the window events, starts after the
  // dispatcher; events emitted before it are dropped.
  auto window_events = std::make_shared<std::atomic<shell::EventHub*>>(nullptr);
  commands::CommandDispatcher dispatcher(
      commands::AppServices{.db = &database,
                            .session = &session,
                            .clock = {},
                            .emit_event =
                                [window_events](std::string_view name, std::string_view payload) {
                                  if (auto* hub = window_events->load()) hub->emit(name, payload);
                                },
                            .dispatch_notification = {},
                            .terminal_updates = std::make_shared<commands::BroadcastChannel>(),
                            .data_dir = folder,
                            .kds_token = access_token_2},
      build_command_table(config));
  shell::BridgeOptions options;
  options.port = shell_port(database);
  options.token = shell::random_hex_token();
  options.ipc = [&dispatcher](std::string command, std::optional<json::Value> body, shell::IpcResponder respond) {
    return dispatcher.dispatch(commands::Invocation{std::move(command), std::move(body), std::move(respond)});
  };
  options.on_second_start = [] {
    startup_log("single-instance: second Brantel launch blocked");
    show_already_open_box(kSecondStartNotice);
  };
  auto server = shell::BridgeServer::start(options);
  if (!server) {
    startup_log("run(): building the window-shell application failed: " + server.error().message +
                ". The page server could not listen on its port.");
    show_startup_error_box("Brantel POS couldn't open its window.\n\n" + server.error().message +
                           "\n\nA diagnostic file was saved here:\n" + startup_log_path().string() +
                           "\n\nPlease send this file to support so we can help you.");
    raise_fault("building the window-shell application failed: " + server.error().message);
  }
  window_events->store(&(*server)->events());
  const std::uint16_t port = (*server)->port();
  if (auto written = shell::write_shell_file(folder, {port, options.token}); !written) {
    logger()->warn("{}", written.error().message);
  }
  std::printf("Brantel POS is running. Open its page at http://127.0.0.1:%u/?token=%s\n", port,
              options.token.c_str());
  std::fflush(stdout);
  startup_log("run(): page server listening on 127.0.0.1:" + std::to_string(port));

  SetupInputs setup;
  setup.is_terminal = false;
  setup.barcodes = barcodes;
  setup.emit = [events = &(*server)->events()](std::string_view name, std::string_view payload) {
    events->emit(name, payload);
  };
  setup.diagnostics_enabled = commands::LockDiagnostics::instance()->enabled();
  setup.db = &database;
  setup.data_dir = folder;
  std::vector<std::jthread> tasks = run_setup_step(setup);

  const int signal = wait_for_stop_signal();
  logger()->info("Stop requested (signal {})", signal);
  on_exit_event(folder);
  barcodes->close();
  tasks.clear();
  // Commands still running may emit events; the page server's hub goes
  // first, so they are dropped from here on.
  window_events->store(nullptr);
  (*server)->stop();
  shell::remove_shell_file(folder);
  startup_log("run(): exit handling complete");
}

int program_main(int argc, char** argv) {
  if (wants_headless_backup(std::span<char* const>(argv, static_cast<std::size_t>(argc)))) {
    return headless_backup_main();
  }
  // Every thread started from here on inherits the blocked mask, so the stop
  // signals reach only the main thread's sigwait.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);

  open_startup_log();
  startup_log("main() entered, calling app_lib::run()");
  std::string fault;
  try {
    run();
    startup_log("run() returned normally");
    return 0;
  } catch (const std::exception& error) {
    fault = error.what();
  } catch (...) {
    fault = "unknown panic payload";
  }
  startup_log("FATAL: run() panicked: " + fault);
  show_startup_error_box(couldnt_start_text());
  return 1;
}

}  // namespace pos::app
