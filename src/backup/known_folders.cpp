#include "backup/known_folders.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace pos::backup {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value != '/') return std::nullopt;
  return fs::path(value);
}

std::string read_text_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_existing_directory(const fs::path& path) {
  std::error_code ignored;
  return fs::is_directory(path, ignored);
}

std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::optional<fs::path> user_dir(const std::string& config, std::string_view key, const fs::path& home,
                                 std::string_view usual_name) {
  if (auto named = user_dir_from_config(config, key, home)) return named;
  if (is_existing_directory(home / usual_name)) return home / usual_name;
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> user_dir_from_config(std::string_view config_text, std::string_view key,
                                             const fs::path& home) {
  std::optional<fs::path> found;
  std::size_t at = 0;
  while (at <= config_text.size()) {
    const std::size_t end = std::min(config_text.find('\n', at), config_text.size());
    std::string_view line = trim_ascii(config_text.substr(at, end - at));
    at = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trim_ascii(line.substr(0, equals)) != key) continue;
    std::string_view value = trim_ascii(line.substr(equals + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::string path;
    if (value == "$HOME" || value.starts_with("$HOME/")) {
      path = home.string() + std::string(value.substr(5));
    } else if (value.starts_with('/')) {
      path = std::string(value);
    } else {
      found.reset();  // a relative path is not allowed by the file's format
      continue;
    }
    // The last line for a key wins, as with the shell that reads the file.
    found = fs::path(path);
  }
  if (!found) return std::nullopt;
  if (found->lexically_normal() == (home / "").lexically_normal() || found->lexically_normal() == home.lexically_normal())
    return std::nullopt;
  return found;
}

KnownFolders system_known_folders() {
  KnownFolders folders;
  const auto home = absolute_env("HOME");
  if (!home) return folders;
  folders.profile = *home;
  const fs::path config_home = absolute_env("XDG_CONFIG_HOME").value_or(*home / ".config");
  const std::string config = read_text_file(config_home / "user-dirs.dirs");
  folders.downloads = user_dir(config, "XDG_DOWNLOAD_DIR", *home, "Downloads");
  folders.documents = user_dir(config, "XDG_DOCUMENTS_DIR", *home, "Documents");
  folders.desktop = user_dir(config, "XDG_DESKTOP_DIR", *home, "Desktop");
  return folders;
}

}  // namespace pos::backup
