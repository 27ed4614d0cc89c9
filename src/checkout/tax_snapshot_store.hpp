// The rows of a sale's tax snapshot: one summary, one row per line.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "checkout/tax_snapshot.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// Inside the caller's transaction. A sale keeps the first snapshot written
// for it: a second one is refused and nothing is written.
Result<void> insert_sale_tax_summary(db::Connection& connection, std::int64_t sale_id,
                                     const SaleTaxSnapshot& snapshot);

}  // namespace pos::checkout
