#include "db/db_path.hpp"

#include <cstdlib>
#include <system_error>

namespace pos::db {

std::filesystem::path roaming_app_data_folder() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/')
    return std::filesystem::path(xdg);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/')
    return std::filesystem::path(home) / ".local" / "share";
  return std::filesystem::path(".");
}

std::filesystem::path get_db_path() {
  const auto folder = roaming_app_data_folder() / kProductFolderName;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  return folder / kDatabaseFileName;
}

}  // namespace pos::db
