#include "db/migration_runner.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <set>

#include <fmt/format.h>

#include "base/log.hpp"
#include "db/db_error.hpp"
#include "db/schema_steps.hpp"
#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::db {
namespace {

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

Result<std::set<std::int64_t>> applied_versions(Connection& connection) {
  std::set<std::int64_t> versions;
  TRY(for_each_row(connection, "SELECT version FROM schema_migrations", {}, [&](const Row& row) -> Result<void> {
    versions.insert(TRY(row.get_int64(0)));
    return {};
  }));
  return versions;
}

// Each import of settings-held data runs in its own savepoint: one that
// fails leaves nothing half-imported and keeps its source key, so the same
// import runs again at the next start (an import whose key is gone does
// nothing). A failure is a warning, never a reason to stop the till.
void run_legacy_imports(Connection& connection, const MigrationPlan& plan) {
  for (const LegacyImport& import : plan.legacy_imports) {
    auto savepoint = Savepoint::begin(connection, "legacy_import");
    if (!savepoint) {
      logger()->info("Warning: {} migration had issues: {}", import.what, savepoint.error().message);
      continue;
    }
    auto imported = import.body(connection);
    if (imported) imported = savepoint->release();
    if (!imported) {
      (void)savepoint->rollback();
      logger()->info("Warning: {} migration had issues: {}", import.what, imported.error().message);
    }
  }
}

Result<void> run_version_one_and_two(Connection& connection, const MigrationPlan& plan, std::int64_t stored,
                                     std::int64_t stop) {
  if (stored < 1 && stop >= 1) {
    TRY(run_tolerant(connection, "INSERT OR REPLACE INTO settings (key, value) VALUES ('db_schema_version', '1')"));
    logger()->info("Applied schema migration v1");
  }
  if (stored < 2 && stop >= 2) {
    run_legacy_imports(connection, plan);
    TRY(run_tolerant(connection, "INSERT OR REPLACE INTO settings (key, value) VALUES ('db_schema_version', '2')"));
    logger()->info("Applied schema migration v2 (audit log, expenses, customers, cash drawer, inventory adjustments)");
  } else if (stored >= 2) {
    // Retry of an import that failed at an earlier start.
    run_legacy_imports(connection, plan);
  }
  // Databases that reached versions 1 and 2 before the journal existed get
  // their rows here (a new database gets them on its next start).
  if (stored >= 1)
    TRY(run_tolerant(connection,
                     "INSERT OR IGNORE INTO schema_migrations (version, description) "
                     "VALUES (1, 'initial schema version marker')"));
  if (stored >= 2)
    TRY(run_tolerant(connection,
                     "INSERT OR IGNORE INTO schema_migrations (version, description) "
                     "VALUES (2, 'audit log, expenses, customers, cash drawer, inventory adjustments')"));
  return {};
}

}  // namespace

Result<void> create_migration_journal(Connection& connection) {
  return run_required(connection,
                      "CREATE TABLE IF NOT EXISTS schema_migrations ("
                      "version INTEGER PRIMARY KEY, "
                      "description TEXT NOT NULL, "
                      "applied_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)");
}

Result<void> run_migration(Connection& connection, std::int64_t version, std::string_view description,
                           const MigrationBody& body) {
  auto savepoint = TRY(Savepoint::begin(connection, fmt::format("migration_v{}", version)));
  auto applied = [&]() -> Result<void> {
    TRY(body(connection));
    TRY(conn_execute(connection,
                     "INSERT OR IGNORE INTO schema_migrations (version, description, applied_at) "
                     "VALUES (?1, ?2, datetime('now'))",
                     {version, description}));
    TRY(conn_execute(connection, "INSERT OR REPLACE INTO settings (key, value) VALUES ('db_schema_version', ?1)",
                     {fmt::format("{}", version)}));
    return {};
  }();
  if (!applied) {
    logger()->info("Migration v{} failed, rolling back: {}", version, applied.error().message);
    TRY(savepoint.rollback());
    return applied;
  }
  // A failed release is rolled back inside release(): a half-committed
  // migration never stays open on the connection.
  if (auto released = savepoint.release(); !released) {
    logger()->info("Migration v{} failed, rolling back: {}", version, released.error().message);
    return released;
  }
  logger()->info("Applied schema migration v{} ({})", version, description);
  return {};
}

Result<void> check_schema_version_supported(std::int64_t stored) {
  if (stored <= MAX_SCHEMA_VERSION) return {};
  return sql_invalid_input_error_owned(fmt::format(
      "Database schema version {} is newer than this app supports (max {}). Please upgrade the application to "
      "a newer version. Refusing to start to avoid corrupting newer data.",
      stored, MAX_SCHEMA_VERSION));
}

Result<void> run_migrations(Connection& connection, const MigrationPlan& plan, const MigrationRunOptions& options) {
  // Read once: every guard below tests this value, never one written
  // during the run.
  const std::int64_t stored = TRY(read_schema_version(connection));
  TRY(check_schema_version_supported(stored));
  const std::set<std::int64_t> applied = TRY(applied_versions(connection));
  const std::int64_t stop = options.stop_at.value_or(std::numeric_limits<std::int64_t>::max());

  TRY(run_version_one_and_two(connection, plan, stored, stop));

  // Where each version stands in the run order, to recognise a migration
  // that lies behind the stored version only because a later-numbered
  // migration before it in the order completed and it did not.
  std::map<std::int64_t, std::size_t> position;
  for (std::size_t i = 0; i < plan.steps.size(); ++i)
    if (const auto* migration = std::get_if<Migration>(&plan.steps[i])) position.emplace(migration->version, i);
  const auto stored_position = position.find(stored);

  for (std::size_t i = 0; i < plan.steps.size(); ++i) {
    if (const auto* step = std::get_if<PlainStep>(&plan.steps[i])) {
      if (step->needs_version > stop) continue;
      if (step->runs_below && stored >= *step->runs_below) continue;
      TRY(step->body(connection));
      continue;
    }
    const auto& migration = std::get<Migration>(plan.steps[i]);
    if (migration.version > stop || applied.contains(migration.version)) continue;
    const bool pending = stored < migration.version;
    const bool left_behind = stored > migration.version && stored_position != position.end() &&
                             stored_position->second < i && applied.contains(stored);
    if (!pending && !left_behind) continue;
    TRY(run_migration(connection, migration.version, migration.description, migration.body));
  }
  return {};
}

}  // namespace pos::db
