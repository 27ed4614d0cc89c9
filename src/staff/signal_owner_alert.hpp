// The owner alert a new warning signal raises (a row of `owner_alerts`).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::staff {

// One alert row in autocommit mode; the new alert's id.
Result<std::int64_t> insert_owner_alert(db::Database& db, std::int64_t user_id, std::string_view signal_type,
                                        std::string_view severity, std::string_view deep_link_section,
                                        std::string_view details_json);

// Whether the user already has an alert of that type created at or after
// `since` (the database's "YYYY-MM-DD HH:MM:SS" form).
Result<bool> has_owner_alert_since(db::Database& db, std::int64_t user_id, std::string_view signal_type,
                                   std::string_view since);

}  // namespace pos::staff
