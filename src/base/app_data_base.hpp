// The per-user base folders of the program's files on Linux. The roaming
// application-data folder of the original platform is $XDG_DATA_HOME
// (default ~/.local/share), the local one $XDG_STATE_HOME (default
// ~/.local/state). Only absolute settings count.
#pragma once

#include <filesystem>
#include <optional>

namespace pos {

// $XDG_DATA_HOME, else ~/.local/share; none when neither can be known.
std::optional<std::filesystem::path> roaming_app_data_base();
// $XDG_STATE_HOME, else ~/.local/state; none when neither can be known.
std::optional<std::filesystem::path> local_app_data_base();

}  // namespace pos
