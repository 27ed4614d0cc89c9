// Moving a table's open session to another table, and joining the open
// sessions of several tables into one. Both run in one immediate transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_records.hpp"
#include "restaurant/table_session_record.hpp"

namespace pos::restaurant {

// Closes the source table's open session and opens one on the target table
// that points back to it; the session's order follows. Answers the new session.
Result<TableSession> transfer_table_session(db::Connection& c, const std::optional<ActingUser>& actor,
                                            std::int64_t from_table_id, std::int64_t to_table_id);

// Closes the open sessions of the source tables and records them on the
// target table's open session. Source orders join the target order (a source
// order with live payments refuses the merge); when the target session has
// no order, the first source order moves over to become it. The target
// order's amounts are then recomputed from its items. Answers the target session.
Result<TableSession> merge_table_sessions(db::Connection& c, const std::optional<ActingUser>& actor,
                                          std::int64_t target_table_id,
                                          const std::vector<std::int64_t>& source_table_ids);

Result<TableSession> db_restaurant_transfer_table_session(const db::Database& db,
                                                          const std::optional<ActingUser>& actor,
                                                          std::int64_t from_table_id, std::int64_t to_table_id);
Result<TableSession> db_restaurant_merge_table_sessions(const db::Database& db,
                                                        const std::optional<ActingUser>& actor,
                                                        std::int64_t target_table_id,
                                                        const std::vector<std::int64_t>& source_table_ids);

}  // namespace pos::restaurant
