// The start-up schema: brings "store.db" to the current schema on every
// start, before any command, server or background task can reach it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::db {

struct SchemaInitOptions {
  // Applies the migrations only up to this version, leaving the file as a
  // release of that version left it (fixtures of older databases). The
  // program always brings the file to the current version.
  std::optional<std::int64_t> stop_at;
};

// Takes the connection once and holds it through the whole sequence: the
// base tables, the migration journal and the migration runner. Returns the
// first failure of a step that may not fail; what ran before it stays in the
// file and the next start runs the sequence again. A file that a newer
// release wrote is refused before anything is changed in it.
Result<void> init_schema(Database& database, const SchemaInitOptions& options = {});

// The program's database: get_db_path() opened with the fixed connection
// settings and brought to the current schema.
Result<Database> open_store_database();
// The same on another file (tests, tools).
Result<Database> open_store_database(const std::filesystem::path& path, const SchemaInitOptions& options = {});

}  // namespace pos::db
