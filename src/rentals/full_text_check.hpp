// The bookshop's catalogue search needs SQLite's FTS5 full-text engine; the
// program checks for it once at start, before the schema steps that create
// the full-text index.
#pragma once

#include "base/result.hpp"

namespace pos::rentals {

// Fails with "SQLite was built without FTS5 (ENABLE_FTS5); the bookstore
// catalogue search cannot run" when the linked SQLite lacks it.
Result<void> require_full_text_search();

}  // namespace pos::rentals
