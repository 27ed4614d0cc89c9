#include "restaurant/table_session_record.hpp"

#include "json/json.hpp"

namespace pos::restaurant {

Result<TableSession> table_session_from_row(const db::Row& row) {
  TableSession s;
  s.id = TRY(row.get_int64(0));
  s.table_id = TRY(row.get_int64(1));
  s.restaurant_order_id = TRY(row.get_optional_int64(2));
  s.server_id = TRY(row.get_optional_int64(3));
  s.guest_count = TRY(row.get_int32(4));
  s.opened_at = TRY(row.get_text(5));
  s.closed_at = TRY(row.get_optional_text(6));
  s.transferred_from_session_id = TRY(row.get_optional_int64(7));
  s.merged_from_session_ids_json = TRY(row.get_text(8));
  s.reservation_id = TRY(row.get_optional_int64(9));
  s.created_at = TRY(row.get_text(10));
  return s;
}

std::string json_text_from_table_session(const TableSession& session) { return json::to_text(session); }

std::string json_text_from_optional_table_session(const std::optional<TableSession>& session) {
  return session ? json_text_from_table_session(*session) : std::string("null");
}

}  // namespace pos::restaurant
