// Cards written before codes were sealed kept the code as printed and a hash
// of the caller's choosing. At start-up each such card gets its keyed code
// hash and masked code, and a PIN hash that is not Argon2 is wrapped in one,
// so no spendable secret stays in the database.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

// Runs on every start; a card whose code is already masked is left alone.
// The data key lives in the database file's folder.
Result<void> seal_older_gift_card_codes(db::Connection& connection);

}  // namespace pos::customers
