// Whether a pharmacist profile may serve at a terminal's checkout: active
// itself, and its staff account (when it has one) active too.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::rentals {

// False for an unknown id; read failures pass through unchanged.
Result<bool> db_pharmacist_checkout_status(const db::Database& db, std::int64_t pharmacist_id);

}  // namespace pos::rentals
