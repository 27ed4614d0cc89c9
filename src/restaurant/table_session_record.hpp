// One seating of a floor table as the user interface receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/record.hpp"

namespace pos::restaurant {

// A row of `table_sessions`. `merged_from_session_ids_json` stays the stored
// array text: the page receives it as a string, "[]" when nothing was merged.
struct TableSession {
  std::int64_t id = 0;
  std::int64_t table_id = 0;
  std::optional<std::int64_t> restaurant_order_id;
  std::optional<std::int64_t> server_id;
  std::int32_t guest_count = 1;
  std::string opened_at;
  std::optional<std::string> closed_at;
  std::optional<std::int64_t> transferred_from_session_id;
  std::string merged_from_session_ids_json = "[]";
  std::optional<std::int64_t> reservation_id;
  std::string created_at;

  friend bool operator==(const TableSession&, const TableSession&) = default;
};
POS_RECORD(TableSession, "TableSession",
           field("id", &TableSession::id, required),
           field("table_id", &TableSession::table_id, required),
           field("restaurant_order_id", &TableSession::restaurant_order_id, optional),
           field("server_id", &TableSession::server_id, optional),
           field("guest_count", &TableSession::guest_count, required),
           field("opened_at", &TableSession::opened_at, required),
           field("closed_at", &TableSession::closed_at, optional),
           field("transferred_from_session_id", &TableSession::transferred_from_session_id, optional),
           field("merged_from_session_ids_json", &TableSession::merged_from_session_ids_json, required),
           field("reservation_id", &TableSession::reservation_id, optional),
           field("created_at", &TableSession::created_at, required));

// The eleven columns in the record's order, for every query that reads a session.
inline constexpr std::string_view kTableSessionColumns =
    "id, table_id, restaurant_order_id, server_id, guest_count, opened_at, closed_at, "
    "transferred_from_session_id, merged_from_session_ids_json, reservation_id, created_at";

// Reads the eleven columns by position; a NULL in a required column or a
// guest count beyond 32 bits fails the read.
Result<TableSession> table_session_from_row(const db::Row& row);

std::string json_text_from_table_session(const TableSession& session);
std::string json_text_from_optional_table_session(const std::optional<TableSession>& session);

}  // namespace pos::restaurant
