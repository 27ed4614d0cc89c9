#include "rentals/full_text_check.hpp"

#include <sqlite3.h>

namespace pos::rentals {

Result<void> require_full_text_search() {
  if (sqlite3_compileoption_used("ENABLE_FTS5") == 1) return {};
  return fail("SQLite was built without FTS5 (ENABLE_FTS5); the bookstore catalogue search cannot run");
}

}  // namespace pos::rentals
