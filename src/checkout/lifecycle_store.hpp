// The pending phone lifecycle rows that sales leave for the phone register:
// listed in id order, removed one at a time once applied.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "checkout/pending_lifecycle_update.hpp"
#include "db/database.hpp"

namespace pos::checkout {

// Every pending row, ascending id; nothing is removed or reserved.
Result<std::vector<PendingLifecycleUpdate>> list_pending_lifecycle_updates(const db::Database& db);
// Removes the row; an id that is already gone is no failure.
Result<void> clear_pending_lifecycle_update(const db::Database& db, std::int64_t id);

}  // namespace pos::checkout
