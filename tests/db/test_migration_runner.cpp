// The migration runner: version gate, run order, the per-migration
// savepoint protocol, recovery of an interrupted out-of-order stretch, and
// fixtures that stop at an older version.
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/migration_runner.hpp"
#include "schema/migrations/migration_list.hpp"
#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "db/settings.hpp"
#include "db_test_support.hpp"

namespace pos::db {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::Contains;

// A migration that notes its call and creates a table of its own, then
// fails when asked to, so a test can see whether its work survived.
struct Recorder {
  std::vector<std::string> calls;
  std::set<std::int64_t> failing;

  Migration migration(std::int64_t version) {
    return Migration{version, fmt::format("step {}", version), [this, version](Connection& c) -> Result<void> {
                       calls.push_back(fmt::format("v{}", version));
                       TRY(conn_execute_no_params(c, fmt::format("CREATE TABLE made_v{} (x)", version)));
                       if (failing.contains(version)) return std::unexpected(Error(fmt::format("boom v{}", version)));
                       return {};
                     }};
  }
  PlainStep plain(std::string name, std::optional<std::int64_t> runs_below, std::int64_t needs_version) {
    return PlainStep{name, runs_below, needs_version, [this, name](Connection&) -> Result<void> {
                       calls.push_back(name);
                       return {};
                     }};
  }
  LegacyImport import(std::string what, std::optional<std::string> failure) {
    return LegacyImport{what, [this, what, failure](Connection&) -> Result<void> {
                          calls.push_back("import " + what);
                          if (failure) return std::unexpected(Error(*failure));
                          return {};
                        }};
  }
};

class DbMigrationRunner : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    prepare(*g);
  }

  static void prepare(Connection& c) {
    exec(c, test::kSettingsTableSql);
    ASSERT_TRUE(create_migration_journal(c));
  }

  static std::vector<std::int64_t> journal(Connection& c) {
    return query_rows(c, "SELECT version FROM schema_migrations ORDER BY version", {}, read_int64).value();
  }
  static std::string stored_version(Connection& c) {
    return read_setting_on(c, "db_schema_version").value().value_or("<none>");
  }

  // v3, v5, v4, v6: an out-of-order stretch like v12 before v11.
  MigrationPlan out_of_order_plan() {
    MigrationPlan plan;
    for (std::int64_t v : {3, 5, 4, 6}) plan.steps.push_back(recorder.migration(v));
    return plan;
  }

  Recorder recorder;
};

TEST_F(DbMigrationRunner, NewDatabaseRunsEveryStepInOrderAndRecordsEachMigration) {
  test::LogCapture logs;
  MigrationPlan plan;
  plan.legacy_imports = {recorder.import("audit log", std::nullopt), recorder.import("expenses", "bad json")};
  plan.steps.push_back(recorder.migration(3));
  plan.steps.push_back(recorder.migration(5));
  plan.steps.push_back(recorder.migration(4));
  plan.steps.push_back(recorder.plain("backfill", 4, 3));
  plan.steps.push_back(recorder.plain("always", std::nullopt, 0));
  plan.steps.push_back(recorder.migration(6));

  auto g = guard();
  ASSERT_TRUE(run_migrations(*g, plan));
  EXPECT_THAT(recorder.calls, ElementsAre("import audit log", "import expenses", "v3", "v5", "v4", "backfill", "always", "v6"));
  EXPECT_THAT(journal(*g), ElementsAre(3, 4, 5, 6));
  EXPECT_EQ(stored_version(*g), "6");
  EXPECT_EQ(query_row(*g, "SELECT description FROM schema_migrations WHERE version = 5", {}, read_text).value(), "step 5");
  EXPECT_THAT(query_row(*g, "SELECT applied_at FROM schema_migrations WHERE version = 5", {}, read_text).value(),
              MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"));
  EXPECT_THAT(logs.lines(),
              ElementsAre("info|Applied schema migration v1", "info|Warning: expenses migration had issues: bad json",
                          "info|Applied schema migration v2 (audit log, expenses, customers, cash drawer, inventory adjustments)",
                          "info|Applied schema migration v3 (step 3)", "info|Applied schema migration v5 (step 5)",
                          "info|Applied schema migration v4 (step 4)", "info|Applied schema migration v6 (step 6)"));

  // The next start: the markers of versions 1 and 2, the step that runs on
  // every start, and the imports again (each does nothing once its source
  // key is gone, and retries one that failed).
  recorder.calls.clear();
  ASSERT_TRUE(run_migrations(*g, plan));
  EXPECT_THAT(recorder.calls, ElementsAre("import audit log", "import expenses", "always"));
  EXPECT_THAT(journal(*g), ElementsAre(1, 2, 3, 4, 5, 6));
  EXPECT_EQ(query_row(*g, "SELECT description FROM schema_migrations WHERE version = 2", {}, read_text).value(),
            "audit log, expenses, customers, cash drawer, inventory adjustments");
}

TEST_F(DbMigrationRunner, RefusesADatabaseNewerThanTheProgramAndLeavesItAlone) {
  auto g = guard();
  ASSERT_TRUE(write_setting_on(*g, "db_schema_version", "106"));
  auto plan = out_of_order_plan();
  plan.legacy_imports = {recorder.import("audit log", std::nullopt)};
  auto refused = run_migrations(*g, plan);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "Database schema version 106 is newer than this app supports (max 105). Please upgrade the application to "
            "a newer version. Refusing to start to avoid corrupting newer data.");
  EXPECT_EQ(refused.error().kind, ErrorKind::InvalidInput);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_TRUE(journal(*g).empty());
  EXPECT_EQ(stored_version(*g), "106");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM settings"), 1);
}

TEST_F(DbMigrationRunner, FailedMigrationIsRolledBackAndStopsTheRun) {
  test::LogCapture logs;
  MigrationPlan plan;
  for (std::int64_t v : {3, 4, 5}) plan.steps.push_back(recorder.migration(v));
  recorder.failing = {4};
  auto g = guard();
  auto failed = run_migrations(*g, plan);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "boom v4");
  EXPECT_THAT(recorder.calls, ElementsAre("v3", "v4"));
  EXPECT_TRUE(table_exists(*g, "made_v3").value());
  EXPECT_FALSE(table_exists(*g, "made_v4").value());
  EXPECT_THAT(journal(*g), ElementsAre(3));
  EXPECT_EQ(stored_version(*g), "3");
  EXPECT_TRUE(g->autocommit());
  EXPECT_THAT(logs.lines(), Contains("info|Migration v4 failed, rolling back: boom v4"));
  EXPECT_THAT(logs.lines(), Not(Contains("info|Applied schema migration v4 (step 4)")));
}

// A start that breaks off inside an out-of-order stretch (v5 done, v4
// failed) leaves a stored version above v4; the next start still runs it.
TEST_F(DbMigrationRunner, InterruptedOutOfOrderStretchIsCompletedOnTheNextStart) {
  auto plan = out_of_order_plan();
  recorder.failing = {4};
  auto g = guard();
  ASSERT_FALSE(run_migrations(*g, plan));
  EXPECT_EQ(stored_version(*g), "5");
  EXPECT_THAT(journal(*g), ElementsAre(3, 5));

  recorder.failing.clear();
  recorder.calls.clear();
  ASSERT_TRUE(run_migrations(*g, plan));
  EXPECT_THAT(recorder.calls, ElementsAre("v4", "v6"));
  EXPECT_THAT(journal(*g), IsSupersetOf({3, 4, 5, 6}));
  EXPECT_EQ(stored_version(*g), "6");
}

TEST_F(DbMigrationRunner, EachMigrationIsDecidedByItsRowAndTheStoredVersion) {
  struct Case {
    const char* stored;  // nullptr: no key
    std::vector<std::int64_t> rows;
    std::vector<std::string> expected_calls;
  };
  const std::vector<Case> cases = {
      {nullptr, {}, {"v3", "v5", "v4", "v6"}},
      {"4", {3, 4}, {"v5", "v6"}},            // a database that stopped at v4
      {"5", {3, 5}, {"v4", "v6"}},            // v4 left behind by v5
      {"3", {3, 4, 5}, {"v6"}},               // a journal row is never run again
      {"5", {}, {"v6"}},                      // no journal: trust the stored version
      {"6", {}, {}},
      {"105", {}, {}},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    auto db = open_database(dir.path() / "store.db").value();
    auto g = db.conn().value();
    prepare(*g);
    if (c.stored) {
      ASSERT_TRUE(write_setting_on(*g, "db_schema_version", c.stored));
    }
    for (std::int64_t v : c.rows)
      ASSERT_TRUE(conn_execute(*g, "INSERT INTO schema_migrations (version, description) VALUES (?1, 'x')", {v}));
    recorder.calls.clear();
    ASSERT_TRUE(run_migrations(*g, out_of_order_plan()));
    EXPECT_THAT(recorder.calls, ElementsAreArray(c.expected_calls)) << (c.stored ? c.stored : "none");
  }
}

TEST_F(DbMigrationRunner, StopAtBuildsTheDatabaseOfAnOlderVersion) {
  auto plan = out_of_order_plan();
  plan.steps.insert(plan.steps.begin() + 2, recorder.plain("needs v5", std::nullopt, 5));
  auto g = guard();
  ASSERT_TRUE(run_migrations(*g, plan, {.stop_at = 4}));
  EXPECT_THAT(recorder.calls, ElementsAre("v3", "v4"));
  EXPECT_EQ(stored_version(*g), "4");
  EXPECT_THAT(journal(*g), ElementsAre(3, 4));

  recorder.calls.clear();
  ASSERT_TRUE(run_migrations(*g, plan));
  EXPECT_THAT(recorder.calls, ElementsAre("v5", "needs v5", "v6"));
  EXPECT_EQ(stored_version(*g), "6");

  test::TempDir dir;
  auto db = open_database(dir.path() / "store.db").value();
  auto h = db.conn().value();
  prepare(*h);
  recorder.calls.clear();
  plan.legacy_imports = {recorder.import("audit log", std::nullopt)};
  ASSERT_TRUE(run_migrations(*h, plan, {.stop_at = 1}));
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(stored_version(*h), "1");
}

TEST_F(DbMigrationRunner, TolerantFailuresInsideABodyDoNotStopIt) {
  auto g = guard();
  exec(*g, "CREATE TABLE products (barcode TEXT, dosage TEXT)");
  auto done = run_migration(*g, 7, "tolerant steps", [](Connection& c) -> Result<void> {
    (void)run_tolerant(c, "ALTER TABLE products ADD COLUMN dosage TEXT");  // exists
    (void)run_tolerant(c, "CREATE INDEX idx_missing ON products(no_such_column)");
    TRY(run_required(c, "ALTER TABLE products ADD COLUMN unit TEXT"));
    return {};
  });
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_TRUE(column_exists(*g, "products", "unit").value());
  EXPECT_THAT(journal(*g), ElementsAre(7));
}

// The release of the savepoint is the commit; when it fails, the migration
// is undone rather than left open on the connection.
TEST_F(DbMigrationRunner, FailedReleaseRollsTheMigrationBack) {
  auto g = guard();
  exec(*g,
       "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
       "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
  auto failed = run_migration(*g, 8, "orphan rows", [](Connection& c) -> Result<void> {
    TRY(run_required(c, "CREATE TABLE made_v8 (x)"));
    TRY(run_required(c, "INSERT INTO child VALUES (1)"));
    return {};
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "FOREIGN KEY constraint failed");
  EXPECT_TRUE(g->autocommit());
  EXPECT_FALSE(table_exists(*g, "made_v8").value());
  EXPECT_TRUE(journal(*g).empty());
  EXPECT_EQ(stored_version(*g), "<none>");
}

// The program's plan, whatever has been registered so far: known versions
// only, each once, in the run order the schema history requires.
TEST(DbMigrationPlan, StandardPlanKeepsTheRunOrder) {
  std::vector<std::int64_t> canonical;
  for (std::int64_t v = 3; v <= 10; ++v) canonical.push_back(v);
  for (std::int64_t v : {12, 11, 13, 32}) canonical.push_back(v);
  for (std::int64_t v = 14; v <= 31; ++v) canonical.push_back(v);
  for (std::int64_t v = 33; v <= MAX_SCHEMA_VERSION; ++v) canonical.push_back(v);

  std::vector<std::int64_t> registered;
  for (const MigrationStep& step : standard_migration_plan().steps) {
    if (const auto* m = std::get_if<Migration>(&step)) {
      registered.push_back(m->version);
      EXPECT_FALSE(m->description.empty()) << m->version;
      EXPECT_TRUE(m->body) << m->version;
    }
  }
  std::vector<std::int64_t> expected;
  for (std::int64_t v : canonical)
    if (std::find(registered.begin(), registered.end(), v) != registered.end()) expected.push_back(v);
  EXPECT_EQ(registered, expected) << "unknown, repeated or misplaced migration versions";
}

}  // namespace
}  // namespace pos::db
