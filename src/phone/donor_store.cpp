// The donor list and the return of a donor to its seller.
#include "phone/donor_store.hpp"

#include <algorithm>
#include <string>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

namespace {

json::Value optional_value(std::optional<std::string> text) {
  return text ? json::Value(std::move(*text)) : json::Value();
}

Result<json::Value> read_donor_phone_row(const db::Row& row) {
  json::Object o;
  o.set("id", TRY(row.get_int64(0)));
  o.set("brand", TRY(row.get_text(1)));
  o.set("model", TRY(row.get_text(2)));
  o.set("imei", optional_value(TRY(row.get_optional_text(3))));
  o.set("serial_number", optional_value(TRY(row.get_optional_text(4))));
  o.set("color", optional_value(TRY(row.get_optional_text(5))));
  o.set("device_status", TRY(row.get_text(6)));
  o.set("battery_health_percent", TRY(row.get_int64(7)));
  o.set("purchase_price_cents", TRY(row.get_int64(8)));
  o.set("purchase_date", TRY(row.get_text(9)));
  o.set("notes", optional_value(TRY(row.get_optional_text(10))));
  o.set("seller_name", TRY(row.get_text(11)));
  return json::Value(std::move(o));
}

struct DonorState {
  std::int64_t for_parts = 0;
  std::optional<std::string> deleted_at;
};

Result<DonorState> read_donor_state(const db::Row& row) {
  return DonorState{TRY(row.get_int64(0)), TRY(row.get_optional_text(1))};
}

}  // namespace

Result<json::Value> db_phone_donor_list(db::Database& db, std::int64_t limit) {
  auto guard = TRY(db.conn());
  auto rows = TRY(db::query_rows(*guard,
                                 "SELECT pr.id, pr.brand, pr.model, pr.imei, pr.serial_number, pr.color, "
                                 "pr.device_status, pr.battery_health_percent, COALESCE(pr.purchase_price_cents, 0), "
                                 "pr.purchase_date, pr.notes, pr.seller_name "
                                 "FROM phone_registrations pr "
                                 "WHERE pr.acquired_for_parts = 1 AND pr.deleted_at IS NULL "
                                 "AND NOT EXISTS (SELECT 1 FROM phone_teardowns td "
                                 "WHERE td.phone_registration_id = pr.id AND td.reversed_at IS NULL) "
                                 "ORDER BY pr.created_at DESC LIMIT ?1",
                                 {std::max<std::int64_t>(limit, 1)}, read_donor_phone_row));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

Result<void> db_phone_donor_return(db::Database& db, std::int64_t registration_id, std::string_view actor,
                                   const std::optional<std::string>& reason) {
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto donor = TRY(db::query_optional_row(
      connection, "SELECT COALESCE(acquired_for_parts, 0), deleted_at FROM phone_registrations WHERE id = ?1",
      {registration_id}, read_donor_state));
  if (!donor) return db::sql_invalid_input_error("Donor not found");
  if (donor->deleted_at) return {};
  if (donor->for_parts != 1) {
    return db::sql_invalid_input_error("Only phones bought for parts can be returned from Parts Recovery");
  }
  const auto standing = TRY(db::query_row(connection,
                                          "SELECT COUNT(*) FROM phone_teardowns "
                                          "WHERE phone_registration_id = ?1 AND reversed_at IS NULL",
                                          {registration_id}, db::read_int64));
  if (standing > 0) {
    return db::sql_invalid_input_error(
        "This donor has already been torn down. Reverse the teardown first, then return it.");
  }
  std::string why = reason ? std::string(db::trim_unicode(*reason)) : std::string();
  if (why.empty()) why = "Returned to seller";
  TRY(db::conn_execute(connection,
                       "UPDATE phone_registrations SET deleted_at = ?1, deleted_by = ?2, deleted_reason = ?3 "
                       "WHERE id = ?4",
                       {utc_now_rfc3339(), actor, why, registration_id}));
  return {};
}

}  // namespace pos::phone
