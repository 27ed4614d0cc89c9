// A handset's device status: clear, paid, lost, stolen or blocked. The last
// three stop its sale at the till and its re-acquisition, so they must be
// explained.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::phone {

// True for "clear", "paid", "lost", "stolen" and "blocked" (exact text).
bool is_phone_device_status(std::string_view status);

// Sets the status of a live registration with its reason (trimmed; blank is
// none) and who set it. Refusals: "Invalid phone device status", "A reason is
// required for stolen, lost, or blocked devices" (both before the database is
// touched), "Phone registration not found".
Result<void> db_phone_register_set_status(const db::Database& database, std::int64_t id, std::string_view status,
                                          std::optional<std::string> reason, std::string_view actor);

}  // namespace pos::phone
