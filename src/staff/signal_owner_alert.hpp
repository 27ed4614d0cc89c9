// Whether a warning signal has already been raised to the owner.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::staff {

// Whether the user already has an alert of that type created at or after
// `since` (the database's "YYYY-MM-DD HH:MM:SS" form).
Result<bool> has_owner_alert_since(db::Database& db, std::int64_t user_id, std::string_view signal_type,
                                   std::string_view since);

}  // namespace pos::staff
