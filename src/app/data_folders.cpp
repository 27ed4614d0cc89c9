#include "app/data_folders.hpp"

#include <cstdlib>
#include <system_error>

namespace pos::app {
namespace {

std::optional<std::filesystem::path> xdg_base(const char* variable, const char* fallback_under_home) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return std::filesystem::path(value);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / fallback_under_home;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_base() { return xdg_base("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> local_app_data_base() { return xdg_base("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path data_folder() {
  return roaming_app_data_base().value_or(std::filesystem::path(".")) / kProductFolder;
}

std::filesystem::path startup_log_dir() {
  if (auto base = local_app_data_base()) return *base / kProductFolder;
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  return (ec ? std::filesystem::path("/tmp") : temp) / kProductFolder;
}

}  // namespace pos::app
