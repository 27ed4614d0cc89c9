#include "staff/signal_owner_alert.hpp"

#include "db/statement.hpp"

namespace pos::staff {

Result<bool> has_owner_alert_since(db::Database& db, std::int64_t user_id, std::string_view signal_type,
                                   std::string_view since) {
  auto guard = TRY(db.conn());
  const auto count = TRY(db::query_row(
      *guard, "SELECT COUNT(*) FROM owner_alerts WHERE user_id = ?1 AND signal_type = ?2 AND created_at >= ?3",
      {user_id, signal_type, since}, db::read_int64));
  return count > 0;
}

}  // namespace pos::staff
