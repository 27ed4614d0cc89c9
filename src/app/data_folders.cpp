#include "app/data_folders.hpp"

#include <system_error>

namespace pos::app {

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
