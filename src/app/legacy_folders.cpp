#include "app/legacy_folders.hpp"

#include <array>
#include <fstream>
#include <string>
#include <system_error>

#include "base/log.hpp"

namespace pos::app {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kArrow = " \u2192 ";
constexpr std::array<std::string_view, 3> kDatabaseSet = {"store.db", "store.db-wal", "store.db-shm"};

auto logger() { return log::target("app_lib"); }

bool is_database_file(std::string_view name) {
  for (auto file : kDatabaseSet) {
    if (name == file) return true;
  }
  return false;
}

fs::path backup_name(const fs::path& file) {
  // store.db, store.db-wal and store.db-shm share store.brantel-backup.
  fs::path out = file;
  return out.replace_extension("brantel-backup");
}

void merge_file(const fs::path& entry, const fs::path& target) {
  std::error_code ec;
  const auto size = fs::file_size(entry, ec);
  if (ec) return;
  std::error_code target_ec;
  const auto target_size = fs::file_size(target, target_ec);
  const bool target_exists = !target_ec;
  if (target_exists && size <= target_size) return;
  if (target_exists) {
    fs::rename(target, backup_name(target), ec);
    if (ec) {
      logger()->warn("Failed to back up {} before migration: {}", target.string(), ec.message());
      return;
    }
  }
  fs::copy_file(entry, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    logger()->warn("Failed to merge legacy file {}{}{}: {}", entry.string(), kArrow, target.string(), ec.message());
  } else {
    logger()->info("Merged legacy file: {}{}{}", entry.string(), kArrow, target.string());
  }
}

// The older database comes in whole or not at all, and only into a folder
// that has no database of its own: a live store.db (and its journal) is
// never replaced, so the older set then stays in the older folder.
void merge_database_set(const fs::path& older, const fs::path& current) {
  std::error_code ec;
  if (!fs::is_regular_file(older / "store.db", ec)) return;
  if (fs::exists(current / "store.db", ec) || ec) {
    logger()->info("Kept the current database; the older one stays in {}", older.string());
    return;
  }
  std::vector<fs::path> copied;
  for (auto name : kDatabaseSet) {
    const fs::path source = older / name;
    if (!fs::is_regular_file(source, ec)) continue;
    const fs::path target = current / name;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      logger()->warn("Failed to merge legacy file {}{}{}: {}", source.string(), kArrow, target.string(), ec.message());
      for (const auto& done : copied) fs::remove(done, ec);
      return;
    }
    copied.push_back(target);
    logger()->info("Merged legacy file: {}{}{}", source.string(), kArrow, target.string());
  }
}

}  // namespace

void migrate_legacy_dir(const fs::path& older, const fs::path& current, bool top_level) {
  std::error_code ec;
  if (!fs::exists(older, ec)) return;
  if (!fs::exists(current, ec)) {
    fs::rename(older, current, ec);
    if (!ec) {
      logger()->info("Migrated data: {}{}{}", older.string(), kArrow, current.string());
      return;
    }
    logger()->warn("Failed to migrate {}{}{}: {}", older.string(), kArrow, current.string(), ec.message());
  }
  fs::create_directories(current, ec);
  if (ec) {
    logger()->warn("Failed to prepare migration target {}: {}", current.string(), ec.message());
    return;
  }
  fs::directory_iterator it(older, ec);
  if (ec) {
    logger()->warn("Failed to read legacy directory {}: {}", older.string(), ec.message());
    return;
  }
  if (top_level) merge_database_set(older, current);
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path entry = it->path();
    const std::string name = entry.filename().string();
    const fs::path target = current / entry.filename();
    std::error_code kind_ec;
    const bool is_dir = it->is_directory(kind_ec) && !it->is_symlink(kind_ec);
    if (is_dir) {
      migrate_legacy_dir(entry, target, false);
      continue;
    }
    if (!it->is_regular_file(kind_ec)) continue;
    if (is_database_file(name)) {
      // The set was handled above at the top; deeper down a database file
      // is only ever brought in when no file of that name exists.
      if (top_level || fs::exists(target, kind_ec)) continue;
      merge_file(entry, target);
      continue;
    }
    if (top_level && name != "config.json") continue;
    merge_file(entry, target);
  }
}

void migrate_legacy_folders(const std::optional<fs::path>& roaming, const std::optional<fs::path>& local) {
  struct Pair {
    fs::path older;
    fs::path current;
    bool top_level;
  };
  std::vector<Pair> pairs;
  if (roaming) pairs.push_back({*roaming / "Quillscan", *roaming / "Brantel", true});
  if (local) pairs.push_back({*local / "Quillscan-POS", *local / "Brantel-POS", false});
  for (const auto& pair : pairs) {
    std::error_code ec;
    if (!fs::exists(pair.older, ec)) continue;
    if (fs::exists(pair.current / kLegacyMarkerName, ec)) continue;
    // Two passes: the second picks up what the first left behind.
    migrate_legacy_dir(pair.older, pair.current, pair.top_level);
    if (pair.top_level) migrate_legacy_dir(pair.older, pair.current, pair.top_level);
    std::ofstream marker(pair.current / kLegacyMarkerName);
    marker << pair.older.string() << '\n';
  }
}

}  // namespace pos::app
