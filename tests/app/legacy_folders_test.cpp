// Moving in the older product's data folders, without ever touching a live
// database.
#include <gtest/gtest.h>

#include "app/legacy_folders.hpp"
#include "app/program_process.hpp"
#include "support/temp_dir.hpp"

namespace pos::app {
namespace {

namespace fs = std::filesystem;
using test::read_text;

void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(LegacyFolders, MovesAnOlderFolderWhenTheCurrentOneDoesNotExist) {
  test::TempDir home;
  put(home.path() / "state" / "Quillscan-POS" / "cache" / "a.txt", "a");
  migrate_legacy_folders(std::nullopt, home.path() / "state");
  EXPECT_FALSE(fs::exists(home.path() / "state" / "Quillscan-POS"));
  EXPECT_EQ(read_text(home.path() / "state" / "Brantel-POS" / "cache" / "a.txt"), "a");
}

TEST(LegacyFolders, BringsTheOlderDatabaseInAsOneSetOnlyWhenThereIsNone) {
  test::TempDir home;
  const fs::path older = home.path() / "Quillscan";
  const fs::path current = home.path() / "Brantel";
  put(older / "store.db", "older-db");
  put(older / "store.db-wal", "older-wal");
  put(older / "notes.txt", "top-level files other than the four stay");
  put(older / "photos" / "notes.txt", "inside folders everything comes");
  put(current / "debug.log", "");
  migrate_legacy_folders(home.path(), std::nullopt);
  EXPECT_EQ(read_text(current / "store.db"), "older-db");
  EXPECT_EQ(read_text(current / "store.db-wal"), "older-wal");
  EXPECT_FALSE(fs::exists(current / "notes.txt"));
  EXPECT_TRUE(fs::exists(current / "photos" / "notes.txt"));
  EXPECT_TRUE(fs::exists(older / "store.db"));
}

TEST(LegacyFolders, NeverReplacesALiveDatabaseAndRunsOnlyOnce) {
  test::TempDir home;
  const fs::path older = home.path() / "Quillscan";
  const fs::path current = home.path() / "Brantel";
  put(older / "store.db", std::string(100, 'o'));  // larger than the live one
  put(older / "store.db-wal", "older-wal");
  put(older / "config.json", "older config, larger than the current");
  put(current / "store.db", "live");
  put(current / "config.json", "{}");
  migrate_legacy_folders(home.path(), std::nullopt);
  EXPECT_EQ(read_text(current / "store.db"), "live");
  EXPECT_FALSE(fs::exists(current / "store.db-wal"));
  EXPECT_FALSE(fs::exists(current / "store.brantel-backup"));
  // Other files follow the larger-file rule and keep what they replace.
  EXPECT_EQ(read_text(current / "config.json"), "older config, larger than the current");
  EXPECT_EQ(read_text(current / "config.brantel-backup"), "{}");

  // A later start finds the marker and changes nothing.
  put(current / "config.json", "edited since");
  migrate_legacy_folders(home.path(), std::nullopt);
  EXPECT_EQ(read_text(current / "config.json"), "edited since");
  EXPECT_EQ(read_text(current / "config.brantel-backup"), "{}");
}

}  // namespace
}  // namespace pos::app
