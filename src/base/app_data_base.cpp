#include "base/app_data_base.hpp"

#include <cstdlib>

namespace pos {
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

}  // namespace pos
