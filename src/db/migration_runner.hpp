// The migration runner: brings a database of any older schema version to
// MAX_SCHEMA_VERSION one recorded migration at a time, and refuses a database
// that is newer than this program.
//
// Writing a migration: a function Result<void>(Connection&) that runs its
// statements on the connection it is given (never Database::conn: the caller
// holds the lock) with run_required / run_tolerant / add_column_if_missing
// (db/schema_steps.hpp). Registering it: append a Migration{version,
// description, body} to the plan in db/migrations/migration_list.cpp (a file
// per range of versions exposes append_migrations_vA_to_vB(steps)).
//
// Each migration runs inside SAVEPOINT migration_v<N>; on success its row is
// written to `schema_migrations`, "db_schema_version" is set to N and the
// savepoint is released (the commit). On failure the savepoint is rolled
// back and released and the runner stops with the error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

// The highest schema version this program knows.
inline constexpr std::int64_t MAX_SCHEMA_VERSION = 105;

using MigrationBody = std::function<Result<void>(Connection&)>;

struct Migration {
  std::int64_t version = 0;
  std::string description;  // stored verbatim in schema_migrations and logged
  MigrationBody body;
};

// A step of the run order that is not a migration: no savepoint, no row, no
// log line; it runs in autocommit mode.
struct PlainStep {
  std::string name;
  // Runs when the stored version is below this; none runs on every start.
  std::optional<std::int64_t> runs_below;
  // A run that stops below this version (a test fixture) leaves the step out,
  // because it relies on what that migration adds.
  std::int64_t needs_version = 0;
  MigrationBody body;
};

using MigrationStep = std::variant<Migration, PlainStep>;

// An import of settings-held data of older releases, run by the version-2
// step; a failure is logged as "Warning: <what> migration had issues: {}" and
// the run goes on.
struct LegacyImport {
  std::string what;
  MigrationBody body;
};

struct MigrationPlan {
  std::vector<MigrationStep> steps;  // in run order
  std::vector<LegacyImport> legacy_imports;
};

// The program's plan (db/migrations/migration_list.cpp).
const MigrationPlan& standard_migration_plan();

struct MigrationRunOptions {
  // Applies only the migrations up to this version, leaving the database
  // as a release of that version left it. Test fixtures of older databases
  // use it; the program always runs the whole plan.
  std::optional<std::int64_t> stop_at;
};

// The journal of applied versions: version INTEGER PRIMARY KEY, description
// TEXT NOT NULL, applied_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP. The runner
// needs it (and `settings`) to exist before it starts.
Result<void> create_migration_journal(Connection& connection);

// The refusal of a file that a newer release wrote, or success.
Result<void> check_schema_version_supported(std::int64_t stored);

// Runs the plan on the held connection (outside any transaction).
//
// The stored version V is read once. A migration runs when it has no row in
// `schema_migrations` and either V is below its version, or V belongs to an
// applied migration that the run order puts before it (a start that broke off
// inside an out-of-order stretch, e.g. v11 after v12, would otherwise skip it
// for good). A migration with a row is never run again.
Result<void> run_migrations(Connection& connection, const MigrationPlan& plan = standard_migration_plan(),
                            const MigrationRunOptions& options = {});

// The protocol of one migration (savepoint, body, row, version, release, log).
Result<void> run_migration(Connection& connection, std::int64_t version, std::string_view description,
                           const MigrationBody& body);

}  // namespace pos::db
