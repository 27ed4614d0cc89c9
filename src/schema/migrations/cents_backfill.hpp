// Tables that date from before integer cents keep an amount twice: a REAL
// in the currency unit and an INTEGER of the same name with _cents. The
// backfill derives the cents where an older release left them unset.
#pragma once

#include <span>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/migration_runner.hpp"

namespace pos::db {

struct CentsColumn {
  enum class Unset {
    Zero,  // cents = 0 while the amount is not 0 (NOT NULL DEFAULT 0 columns)
    Null,  // cents IS NULL while the amount IS NOT NULL
  };
  std::string_view table;
  std::string_view cents_column;
  std::string_view amount_column;
  Unset unset;
};

// The money pairs the backfill covers, in the order it runs them.
std::span<const CentsColumn> cents_backfill_columns();

// One UPDATE per pair, cents = CAST(ROUND(amount * 100) AS INTEGER), as one
// batch: the first failure ends it and the updates before it stay applied.
Result<void> backfill_cents_columns(Connection& connection);

// The backfill as a step of the run order: after v13, only for databases
// stored below version 3 (tip_amount_cents comes with v3).
PlainStep cents_backfill_step();

}  // namespace pos::db
