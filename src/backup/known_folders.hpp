// The user's own folders that exports go to, the Linux stand-in of the
// Windows known folders. Downloads, Documents and Desktop are the folders
// that xdg-user-dirs names in "user-dirs.dirs" ($XDG_CONFIG_HOME, else
// ~/.config): XDG_DOWNLOAD_DIR, XDG_DOCUMENTS_DIR, XDG_DESKTOP_DIR. A folder
// the file does not name falls back to its usual place under $HOME
// (~/Downloads, ~/Documents, ~/Desktop) when that folder exists. The profile
// folder is $HOME. A folder that cannot be known is none.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pos::backup {

struct KnownFolders {
  std::optional<std::filesystem::path> downloads;
  std::optional<std::filesystem::path> documents;
  std::optional<std::filesystem::path> desktop;
  std::optional<std::filesystem::path> profile;
};

// The folders as the environment of the running program reports them.
KnownFolders system_known_folders();

// The value of `key` in the text of a "user-dirs.dirs" file: a line
// `KEY="value"`, "$HOME" at its start replaced by `home`. xdg-user-dirs marks
// a folder it leaves unset by pointing it at the home folder itself; that,
// a relative path and a missing line give none.
std::optional<std::filesystem::path> user_dir_from_config(std::string_view config_text, std::string_view key,
                                                          const std::filesystem::path& home);

}  // namespace pos::backup
