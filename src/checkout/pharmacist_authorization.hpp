// Whether the pharmacist named by a checkout may sign its sale.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::checkout {

// Remembers a successful verification of the pharmacist's code; it counts
// for 12 hours.
void remember_pharmacist_verification(std::int64_t pharmacist_id, std::chrono::steady_clock::time_point at);

// None without a pharmacist id; otherwise the licence number of a pharmacist
// who exists, is active (with an active staff account, if linked) and has
// verified within 12 hours or is the acting user and needs no code each time.
// Refusals: "Pharmacist not found", "Pharmacist is inactive", "Pharmacist
// authorization is missing".
Result<std::optional<std::string>> check_pharmacist_authorization(db::Database& db, std::int64_t acting_user_id,
                                                                  std::optional<std::int64_t> pharmacist_id);

}  // namespace pos::checkout
