// Per-user sales targets by period length ("daily", "weekly", "monthly"),
// table `user_targets`; every change is audited in its own transaction.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::staff {

// True for exactly "daily", "weekly" and "monthly".
bool is_target_granularity(std::string_view granularity);

// Upserts the target and writes its "user.target_set" audit entry in one
// "BEGIN IMMEDIATE" transaction; nothing remains on a failure.
Result<void> db_set_user_target(db::Database& db, std::int64_t user_id, std::string_view granularity, double amount,
                                std::string_view actor, std::chrono::system_clock::time_point now);

// (granularity, amount) pairs of the user, by granularity.
Result<std::vector<std::pair<std::string, double>>> db_get_user_targets(db::Database& db, std::int64_t user_id);

// The amount of one target on a held connection; none without a row.
Result<std::optional<double>> db_get_user_target(db::Connection& connection, std::int64_t user_id,
                                                 std::string_view granularity);

}  // namespace pos::staff
