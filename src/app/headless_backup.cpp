#include <cstdio>
#include <string>

#include "app/app_run.hpp"
#include "app/data_folders.hpp"
#include "app/debug_log.hpp"
#include "db/database.hpp"
#include "db/schema_probe.hpp"

namespace pos::app {

bool wants_headless_backup(std::span<char* const> arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] != nullptr && std::string_view(arguments[i]) == "--run-backup") return true;
  }
  return false;
}

int headless_backup_main() {
  install_console_log();
  const auto path = data_folder() / "store.db";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::fprintf(stderr, "brantel backup: No database found at %s\n", path.c_str());
    return 2;
  }
  auto database = db::open_database(path);
  if (!database) {
    std::fprintf(stderr, "brantel backup: Cannot open database: %s\n", database.error().message.c_str());
    return 2;
  }
  auto guard = database->conn();
  if (!guard) {
    std::fprintf(stderr, "brantel backup: Cannot configure connection: %s\n", guard.error().message.c_str());
    return 2;
  }
  auto has_settings = db::table_exists(**guard, "settings");
  if (!has_settings || !*has_settings) {
    std::fprintf(stderr, "brantel backup: Database has no settings table yet\n");
    return 2;
  }
  // The backup service belongs to a later part of the program; until it is
  // built a scheduled run fails visibly rather than reporting a backup that
  // was never written.
  std::fprintf(stderr, "brantel backup: the backup service is not part of this build\n");
  return 1;
}

}  // namespace pos::app
