// Opening the database file, its connection settings, and the lock that
// serialises every operation on the one connection.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/database.hpp"
#include "db/db_path.hpp"
#include "db/settings.hpp"
#include "db_test_support.hpp"

namespace pos::db {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using test::DbTest;
using test::TempDir;

class RecordingWatchdog : public LockWatchdog {
 public:
  bool enabled() const override { return true; }
  void note_lock_acquired(const std::source_location&) override { ++acquired; }
  void report_slow_lock(std::int64_t waited_ms, const std::source_location&) override {
    std::lock_guard lock(mutex);
    slow_waits.push_back(waited_ms);
  }
  std::atomic<int> acquired = 0;
  std::mutex mutex;
  std::vector<std::int64_t> slow_waits;
};

// Holds the connection on another thread for `hold`, then releases it.
std::thread hold_lock_for(const Database& db, std::chrono::milliseconds hold, std::atomic<bool>& holding) {
  return std::thread([&db, hold, &holding] {
    auto guard = db.conn();
    holding = true;
    std::this_thread::sleep_for(hold);
  });
}

void wait_until(const std::atomic<bool>& flag) {
  while (!flag) std::this_thread::sleep_for(1ms);
}

TEST(DbOpen, CreatesFileAndFoldersAndAppliesConnectionSettings) {
  TempDir dir;
  const auto path = dir.path() / "a" / "b" / "store.db";
  auto db = open_database(path);
  ASSERT_TRUE(db) << db.error().message;
  EXPECT_TRUE(std::filesystem::exists(path));

  auto guard = db->conn();
  ASSERT_TRUE(guard);
  struct Case { const char* pragma; std::string expected; };
  for (const Case& c : {Case{"PRAGMA foreign_keys", "1"}, Case{"PRAGMA journal_mode", "wal"},
                        Case{"PRAGMA synchronous", "2"}, Case{"PRAGMA temp_store", "2"},
                        Case{"PRAGMA cache_size", "-65536"}, Case{"PRAGMA mmap_size", "268435456"},
                        Case{"PRAGMA busy_timeout", "5000"}}) {
    auto value = query_row(**guard, c.pragma, {}, [](const Row& row) -> Result<std::string> {
      auto v = TRY(row.get_value(0));
      if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
      return std::get<std::string>(v);
    });
    ASSERT_TRUE(value) << c.pragma;
    EXPECT_EQ(*value, c.expected) << c.pragma;
  }
}

TEST(DbOpen, RunsTheSchemaStepBeforeHandingOutTheHandleAndFailsWithIt) {
  TempDir dir;
  bool ran = false;
  auto db = open_database(dir.path() / "store.db", [&](Database& d) -> Result<void> {
    auto guard = TRY(d.conn());
    ran = true;
    TRY(conn_execute_batch(*guard, test::kSettingsTableSql));
    return {};
  });
  ASSERT_TRUE(db) << db.error().message;
  EXPECT_TRUE(ran);
  EXPECT_TRUE(read_setting(*db, "x"));  // the schema step's table is there, the lock free again

  auto failed = open_database(dir.path() / "other.db", [](Database&) -> Result<void> {
    return std::unexpected(Error("schema step failed", ErrorKind::Database));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "schema step failed");
}

TEST(DbOpen, RefusesAFileThatIsNotADatabaseAndAPathThatIsNotUtf8) {
  TempDir dir;
  const auto junk = dir.path() / "store.db";
  std::ofstream(junk) << std::string(4096, 'x');
  auto db = open_database(junk);
  ASSERT_FALSE(db);
  EXPECT_EQ(db.error().message, "file is not a database");

  const auto bad = dir.path() / "st\xff" "re.db";
  auto refused = open_database(bad);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Invalid path: " + bad.string());
}

TEST(DbOpen, CopiesShareTheOneConnectionWhichOutlivesTheFirstHandle) {
  TempDir dir;
  auto first = std::make_unique<Database>(open_database(dir.path() / "store.db").value());
  Database copy = *first;
  {
    auto guard = first->conn().value();
    ASSERT_TRUE(conn_execute_batch(*guard, "CREATE TEMP TABLE only_here (x INTEGER); INSERT INTO only_here VALUES (7)"));
  }
  first.reset();
  // A TEMP table exists on its own connection only.
  auto guard = copy.conn().value();
  EXPECT_EQ(query_row(*guard, "SELECT x FROM only_here", {}, read_int64).value_or(0), 7);
}

TEST(DbPath, FollowsXdgDataHomeThenHomeThenTheCurrentFolder) {
  TempDir dir;
  const char* saved_xdg = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string xdg_before = saved_xdg ? saved_xdg : "";
  const std::string home_before = saved_home ? saved_home : "";

  ::setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
  EXPECT_EQ(get_db_path(), dir.path() / "data" / "Brantel" / "store.db");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "data" / "Brantel"));

  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", dir.path().c_str(), 1);
  EXPECT_EQ(get_db_path(), dir.path() / ".local" / "share" / "Brantel" / "store.db");

  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_EQ(roaming_app_data_folder(), std::filesystem::path("."));

  if (saved_xdg) ::setenv("XDG_DATA_HOME", xdg_before.c_str(), 1); else ::unsetenv("XDG_DATA_HOME");
  if (saved_home) ::setenv("HOME", home_before.c_str(), 1); else ::unsetenv("HOME");
}

class DbLock : public DbTest {};

TEST_F(DbLock, FreeLockIsTakenAtOnceAndTheHolderIsNoted) {
  auto watchdog = std::make_shared<RecordingWatchdog>();
  database().set_lock_watchdog(watchdog);
  const auto start = std::chrono::steady_clock::now();
  { auto guard = database().conn(); ASSERT_TRUE(guard); }
  { auto guard = database().conn(); ASSERT_TRUE(guard); }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5ms);
  EXPECT_EQ(watchdog->acquired, 2);
  EXPECT_TRUE(watchdog->slow_waits.empty());
}

TEST_F(DbLock, WaiterGetsTheLockSoonAfterItIsReleased) {
  auto watchdog = std::make_shared<RecordingWatchdog>();
  database().set_lock_watchdog(watchdog);
  std::atomic<bool> holding = false;
  auto holder = hold_lock_for(database(), 300ms, holding);
  wait_until(holding);
  const auto start = std::chrono::steady_clock::now();
  auto guard = database().conn();
  const auto waited = std::chrono::steady_clock::now() - start;
  holder.join();
  ASSERT_TRUE(guard) << guard.error().message;
  EXPECT_GE(waited, 250ms);
  EXPECT_LT(waited, 400ms);
  EXPECT_TRUE(watchdog->slow_waits.empty());
  EXPECT_EQ(watchdog->acquired, 2);
}

TEST_F(DbLock, WaitOfThreeSecondsOrMoreIsReportedAsSlow) {
  auto watchdog = std::make_shared<RecordingWatchdog>();
  database().set_lock_watchdog(watchdog);
  std::atomic<bool> holding = false;
  auto holder = hold_lock_for(database(), 3500ms, holding);
  wait_until(holding);
  auto guard = database().conn();
  holder.join();
  ASSERT_TRUE(guard) << guard.error().message;
  std::lock_guard lock(watchdog->mutex);
  ASSERT_EQ(watchdog->slow_waits.size(), 1u);
  EXPECT_GE(watchdog->slow_waits[0], 3000);
  EXPECT_LT(watchdog->slow_waits[0], 3700);
}

// The lock is not re-entrant: a second conn() on the holding thread gives up
// after 5 s with the busy text naming the waiting call site.
TEST_F(DbLock, GivesUpAfterFiveSecondsWithTheBusyText) {
  auto watchdog = std::make_shared<RecordingWatchdog>();
  database().set_lock_watchdog(watchdog);
  test::LogCapture logs;
  auto held = database().conn();
  ASSERT_TRUE(held);
  const auto start = std::chrono::steady_clock::now();
  const int line = __LINE__ + 1;
  auto second = database().conn();
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(second);
  EXPECT_GE(waited, 5s);
  EXPECT_LT(waited, 5500ms);
  EXPECT_EQ(second.error().kind, ErrorKind::Busy);
  EXPECT_THAT(second.error().message,
              MatchesRegex("Database is busy \\(lock wait exceeded 50[0-9][0-9]ms at .*test_database\\.cpp:" +
                           std::to_string(line) + ":[0-9]+\\)"));
  ASSERT_EQ(watchdog->slow_waits.size(), 1u);
  EXPECT_GE(watchdog->slow_waits[0], 5000);
  ASSERT_FALSE(logs.lines().empty());
  EXPECT_THAT(logs.lines().back(), MatchesRegex("error\\|database lock acquisition timed out after 50[0-9][0-9]ms at "
                                                ".*; returning SQLITE_BUSY to keep the POS responsive"));
}

TEST_F(DbLock, AnOperationThatAbortsPoisonsTheLockForGoodButAnErrorDoesNot) {
  auto failing = [&]() -> Result<void> {
    auto guard = TRY(database().conn());
    return std::unexpected(Error("ordinary failure"));
  };
  EXPECT_FALSE(failing());
  EXPECT_TRUE(database().conn());

  try {
    auto guard = database().conn();
    throw std::runtime_error("crash inside an operation");
  } catch (const std::runtime_error&) {
  }
  for (int i = 0; i < 2; ++i) {
    const auto start = std::chrono::steady_clock::now();
    auto guard = database().conn();
    ASSERT_FALSE(guard);
    EXPECT_EQ(guard.error().message, "Database mutex poisoned");
    EXPECT_EQ(guard.error().kind, ErrorKind::Busy);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
  }
}

}  // namespace
}  // namespace pos::db
