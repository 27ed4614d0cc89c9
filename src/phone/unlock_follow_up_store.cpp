#include "phone/unlock_follow_up_store.hpp"

#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {

Result<void> db_set_unlock_follow_up(db::Database& db, std::int64_t registration_id,
                                     const std::optional<std::string>& date) {
  // A blank date clears the follow-up: kept, it would sort before every real
  // date and stay due for ever.
  const bool blank = date && db::trim_unicode(*date).empty();
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE phone_registrations SET carrier_unlock_followup_at = ?1 "
                                            "WHERE id = ?2",
                                            {blank ? std::nullopt : date, registration_id}));
  if (changed == 0) return db::sql_invalid_input_error_copy("Phone registration not found");
  return {};
}

Result<std::optional<std::string>> db_get_unlock_follow_up(db::Database& db, std::int64_t registration_id) {
  auto guard = TRY(db.conn());
  auto found = TRY(db::query_optional_row(
      *guard, "SELECT CAST(carrier_unlock_followup_at AS TEXT) FROM phone_registrations WHERE id = ?1",
      {registration_id}, db::read_optional_text));
  return found.value_or(std::nullopt);
}

Result<std::vector<PendingCarrierUnlock>> db_pending_unlock_follow_ups(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(
      *guard,
      "SELECT id, brand, model, COALESCE(imei, ''), seller_name, CAST(carrier_unlock_followup_at AS TEXT), "
      "COALESCE(CAST((julianday('now') - julianday(carrier_unlock_followup_at)) AS INTEGER), 0) "
      "FROM phone_registrations WHERE carrier_unlock_followup_at IS NOT NULL "
      "AND carrier_unlock_followup_at <= date('now') ORDER BY carrier_unlock_followup_at ASC, id ASC",
      {}, db::read_record_row<PendingCarrierUnlock>);
}

Result<std::int64_t> db_clear_unlock_follow_ups(db::Database& db, const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return 0;
  // One placeholder per id; the ids themselves are bound.
  std::string sql = "UPDATE phone_registrations SET carrier_unlock_followup_at = NULL WHERE id IN (";
  std::vector<db::SqlValue> params;
  params.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sql += i == 0 ? "?" : ",?";
    params.emplace_back(ids[i]);
  }
  sql += ")";
  auto guard = TRY(db.conn());
  return db::conn_execute_boxed_params(*guard, sql, params);
}

}  // namespace pos::phone
