// Where the program keeps its files on Linux. The roaming application-data
// folder of the original platform is $XDG_DATA_HOME (default ~/.local/share),
// the local one $XDG_STATE_HOME (default ~/.local/state); the product folder
// names stay as they are ("Brantel", "Brantel-POS").
#pragma once

#include <filesystem>
#include <optional>

#include "base/app_data_base.hpp"

namespace pos::app {

inline constexpr const char* kProductFolder = "Brantel";

using pos::local_app_data_base;
using pos::roaming_app_data_base;

// The data folder: "Brantel" under the roaming base, or under "." when the
// base is unknown. Holds the database, "config.json", "debug.log", "shell.json".
std::filesystem::path data_folder();

// The folder of "startup.log": "Brantel" under the local base, else under the
// system's temporary folder.
std::filesystem::path startup_log_dir();

}  // namespace pos::app
