// Opening, closing and reading the seating sessions of floor tables. Each
// writer runs in one immediate transaction; its failures are the bare codes
// or the step prefixes followed by the database's text.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_records.hpp"
#include "restaurant/table_session_record.hpp"

namespace pos::restaurant {

// Operations on a held connection.
Result<TableSession> open_table_session(db::Connection& c, const ActingUser& actor, std::int64_t table_id,
                                        std::optional<std::int64_t> server_id, std::int32_t guest_count,
                                        std::optional<std::int64_t> reservation_id);
Result<TableSession> close_table_session(db::Connection& c, const std::optional<ActingUser>& actor,
                                         std::int64_t session_id);
// The open session of a table, or none; database errors are handed on.
Result<std::optional<TableSession>> get_active_table_session(db::Connection& c, std::int64_t table_id);
// A missing row is the database's "Query returned no rows".
Result<TableSession> table_session_by_id(db::Connection& c, std::int64_t session_id);

// "table_already_open" when the unique index of open sessions refused an
// insert, else `prefix` and the database's text.
Error session_insert_error(std::string_view prefix, const Error& error);

// The same under the connection lock.
Result<TableSession> db_restaurant_open_table_session(const db::Database& db, const ActingUser& actor,
                                                      std::int64_t table_id, std::optional<std::int64_t> server_id,
                                                      std::int32_t guest_count,
                                                      std::optional<std::int64_t> reservation_id);
Result<TableSession> db_restaurant_close_table_session(const db::Database& db,
                                                       const std::optional<ActingUser>& actor,
                                                       std::int64_t session_id);
Result<std::optional<TableSession>> db_restaurant_get_active_session_for_table(const db::Database& db,
                                                                               std::int64_t table_id);

}  // namespace pos::restaurant
