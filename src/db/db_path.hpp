// Where the database file lives: "store.db" in the product folder "Brantel"
// under the user's roaming application-data folder, which on Linux is
// $XDG_DATA_HOME (default ~/.local/share).
#pragma once

#include <filesystem>

namespace pos::db {

inline constexpr const char* kProductFolderName = "Brantel";
inline constexpr const char* kDatabaseFileName = "store.db";

// The data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share, else "." (the current folder) when neither is known.
std::filesystem::path roaming_app_data_folder();

// <roaming application data>/Brantel/store.db. Creates the product folder
// with every missing parent and ignores a failure to do so; never fails.
std::filesystem::path get_db_path();

}  // namespace pos::db
