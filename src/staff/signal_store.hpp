// Stored behaviour signals (table `behavior_signals`, one row per user, kind
// and period start) and the per-kind switches ("behavior_signal_{kind}_disabled").
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

// Inserts the signal, or on the same user, kind and period start updates its
// polarity, weight, period end and details; id and created_at stay. True when
// the row is new.
Result<bool> db_upsert_behavior_signal(db::Database& db, std::int64_t user_id, std::string_view kind,
                                       std::int64_t polarity, std::int64_t weight, std::string_view period_start,
                                       std::string_view period_end, std::string_view details_json);

// The user's rows whose period starts within [period_start, period_end] (as
// text), by kind then period start.
Result<std::vector<json::Value>> db_get_behavior_signals(db::Database& db, std::int64_t user_id,
                                                         std::string_view period_start, std::string_view period_end);

// True only for a stored switch of exactly "1"; a failed read leaves it on.
bool is_behavior_signal_disabled(const db::Database& db, std::string_view kind);
Result<void> db_set_behavior_signal_enabled(const db::Database& db, std::string_view kind, bool disabled);

// The switched-off kinds, asked in catalogue order.
std::set<std::string> load_disabled_signal_kinds(const db::Database& db);

}  // namespace pos::staff
