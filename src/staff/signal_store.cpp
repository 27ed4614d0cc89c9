#include "staff/signal_store.hpp"

#include "db/settings.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "staff/behavior_signal.hpp"

namespace pos::staff {
namespace {

std::string switch_key(std::string_view kind) { return "behavior_signal_" + std::string(kind) + "_disabled"; }

Result<json::Value> read_behavior_signal_row(const db::Row& row) {
  json::Object object;
  object.set("id", json::Value(TRY(row.get_int64(0))));
  object.set("user_id", json::Value(TRY(row.get_int64(1))));
  object.set("signal_type", json::Value(TRY(row.get_text(2))));
  object.set("polarity", json::Value(TRY(row.get_int64(3))));
  object.set("weight", json::Value(TRY(row.get_int64(4))));
  object.set("period_start", json::Value(TRY(row.get_text(5))));
  object.set("period_end", json::Value(TRY(row.get_text(6))));
  object.set("enabled", json::Value(TRY(row.get_int64(7)) != 0));
  object.set("details_json", json::Value(TRY(row.get_text(8))));
  object.set("created_at", json::Value(TRY(row.get_text(9))));
  return json::Value(std::move(object));
}

}  // namespace

Result<bool> db_upsert_behavior_signal(db::Database& db, std::int64_t user_id, std::string_view kind,
                                       std::int64_t polarity, std::int64_t weight, std::string_view period_start,
                                       std::string_view period_end, std::string_view details_json) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto existing = TRY(db::query_optional_row(
      *guard, "SELECT id FROM behavior_signals WHERE user_id = ?1 AND signal_type = ?2 AND period_start = ?3",
      {user_id, kind, period_start}, db::read_int64));
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO behavior_signals (user_id, signal_type, polarity, weight, period_start, period_end, "
      "enabled, details_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7) "
      "ON CONFLICT(user_id, signal_type, period_start) DO UPDATE SET polarity = excluded.polarity, "
      "weight = excluded.weight, period_end = excluded.period_end, details_json = excluded.details_json",
      {user_id, kind, polarity, weight, period_start, period_end, details_json}));
  TRY(tx.commit());
  return !existing.has_value();
}

Result<std::vector<json::Value>> db_get_behavior_signals(db::Database& db, std::int64_t user_id,
                                                         std::string_view period_start, std::string_view period_end) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, user_id, signal_type, polarity, weight, period_start, period_end, enabled, "
                        "details_json, created_at FROM behavior_signals WHERE user_id = ?1 AND period_start >= ?2 "
                        "AND period_start <= ?3 ORDER BY signal_type, period_start",
                        {user_id, period_start, period_end}, read_behavior_signal_row);
}

bool is_behavior_signal_disabled(const db::Database& db, std::string_view kind) {
  const auto stored = db::read_setting(db, switch_key(kind));
  return stored && *stored && **stored == "1";
}

Result<void> db_set_behavior_signal_enabled(const db::Database& db, std::string_view kind, bool disabled) {
  return db::write_setting(db, switch_key(kind), disabled ? "1" : "0");
}

std::set<std::string> load_disabled_signal_kinds(const db::Database& db) {
  std::set<std::string> disabled;
  for (const auto& kind : kSignalCatalog)
    if (is_behavior_signal_disabled(db, kind.name)) disabled.emplace(kind.name);
  return disabled;
}

}  // namespace pos::staff
