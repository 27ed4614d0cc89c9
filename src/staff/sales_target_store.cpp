#include "staff/sales_target_store.hpp"

#include "accounts/audit_log_store.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "staff/performance_numbers.hpp"

namespace pos::staff {
namespace {

std::string amount_json(std::optional<double> amount) {
  json::Object o;
  o.set("amount", amount ? json::Value(*amount) : json::Value());
  return json::to_text(json::Value(std::move(o)));
}

Result<std::optional<double>> read_target(db::Connection& c, std::int64_t user_id, std::string_view granularity) {
  return db::query_optional_row(c, "SELECT amount FROM user_targets WHERE user_id = ?1 AND granularity = ?2",
                                {user_id, granularity}, [](const db::Row& row) { return row.get_double(0); });
}

}  // namespace

bool is_target_granularity(std::string_view granularity) {
  return granularity == "daily" || granularity == "weekly" || granularity == "monthly";
}

Result<void> db_set_user_target(db::Database& db, std::int64_t user_id, std::string_view granularity, double amount,
                                std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto previous = TRY(read_target(*guard, user_id, granularity));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO user_targets (user_id, granularity, amount, updated_at) "
                       "VALUES (?1, ?2, ?3, CURRENT_TIMESTAMP) "
                       "ON CONFLICT(user_id, granularity) DO UPDATE SET amount = excluded.amount, "
                       "updated_at = CURRENT_TIMESTAMP",
                       {user_id, granularity, amount}));
  accounts::AuditRow audit;
  audit.action = "user.target_set";
  audit.user = std::string(actor);
  audit.details = "Set " + std::string(granularity) + " target for user " + std::to_string(user_id) + " to " +
                  shortest_number_text(amount);
  audit.entity_type = "user_target";
  audit.entity_id = std::to_string(user_id) + ":" + std::string(granularity);
  audit.old_value = amount_json(previous);
  audit.new_value = amount_json(amount);
  audit.severity = "medium";
  TRY(accounts::insert_audit_log_entry(*guard, audit, now));
  return tx.commit();
}

Result<std::vector<std::pair<std::string, double>>> db_get_user_targets(db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, "SELECT granularity, amount FROM user_targets WHERE user_id = ?1 ORDER BY granularity",
                        {user_id}, [](const db::Row& row) -> Result<std::pair<std::string, double>> {
                          return std::pair<std::string, double>{TRY(row.get_text(0)), TRY(row.get_double(1))};
                        });
}

Result<std::optional<double>> db_get_user_target(db::Connection& connection, std::int64_t user_id,
                                                 std::string_view granularity) {
  return read_target(connection, user_id, granularity);
}

}  // namespace pos::staff
