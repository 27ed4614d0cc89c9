// The three kinds of statement in the start-up schema and in migrations.
//
//   required  its failure ends the sequence with that error;
//   tolerant  a failure that a repeated start or older data explains is
//             discarded without a log line (a repeated ADD COLUMN meets its
//             existing column, an index on a missing column is skipped, a
//             unique index does not fit the shop's data); a failure of the
//             file itself (disk full, I/O, corruption, busy) still stops;
//   probed    a column is added only after column_exists() reports it
//             missing; the probe and the addition are required.
//
// The SQL of these steps is fixed text of our code; nothing from outside.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

Result<void> run_required(Connection& connection, std::string_view sql);
// A text of several statements, run as a batch; the first failure ends it.
Result<void> run_required_batch(Connection& connection, std::string_view sql);
Result<void> run_tolerant(Connection& connection, std::string_view sql);
bool is_tolerable_schema_failure(const Error& error);

// "ALTER TABLE <table> ADD COLUMN <column> <definition>" when the column is
// missing. Table and column must be plain identifiers.
Result<void> add_column_if_missing(Connection& connection, std::string_view table, std::string_view column,
                                   std::string_view definition);

}  // namespace pos::db
