#include "staff/delivery_preference_store.hpp"

#include "db/statement.hpp"

namespace pos::staff {

Result<SignalDeliveryPref> db_get_signal_delivery_pref(db::Database& db, std::string_view signal_type) {
  auto guard = TRY(db.conn());
  auto row =
      TRY(db::query_optional_row(*guard, "SELECT in_app, mobile FROM signal_delivery_prefs WHERE signal_type = ?1",
                                 {signal_type}, [](const db::Row& r) -> Result<SignalDeliveryPref> {
                                   return SignalDeliveryPref{TRY(r.get_int64(0)) != 0, TRY(r.get_int64(1)) != 0};
                                 }));
  return row.value_or(SignalDeliveryPref{});
}

Result<void> db_set_signal_delivery_pref(db::Database& db, std::string_view signal_type, bool in_app, bool mobile) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO signal_delivery_prefs (signal_type, in_app, mobile, updated_at) "
                       "VALUES (?1, ?2, ?3, CURRENT_TIMESTAMP) ON CONFLICT(signal_type) DO UPDATE SET "
                       "in_app = excluded.in_app, mobile = excluded.mobile, updated_at = CURRENT_TIMESTAMP",
                       {signal_type, std::int64_t{in_app ? 1 : 0}, std::int64_t{mobile ? 1 : 0}}));
  return {};
}

Result<std::vector<json::Value>> db_list_signal_delivery_prefs(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(
      *guard, "SELECT signal_type, in_app, mobile, updated_at FROM signal_delivery_prefs ORDER BY signal_type", {},
      [](const db::Row& r) -> Result<json::Value> {
        json::Object object;
        object.set("signal_type", json::Value(TRY(r.get_text(0))));
        object.set("in_app", json::Value(TRY(r.get_int64(1)) != 0));
        object.set("mobile", json::Value(TRY(r.get_int64(2)) != 0));
        object.set("updated_at", json::Value(TRY(r.get_text(3))));
        return json::Value(std::move(object));
      });
}

}  // namespace pos::staff
