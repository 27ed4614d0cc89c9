// Start-up step of the pharmacist registry, run after the migrations.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::pharmacy {

// Creates the PIN attempts table, registers the licence-key SQL function on
// the connection, hashes any PIN still stored as six plain digits and clears
// every authorization code that is not an Argon2 hash: the PIN hash is the
// only verifier kept, and no code is kept readable.
Result<void> ensure_pharmacist_registry(db::Connection& connection);

}  // namespace pos::pharmacy
