#include "customers/customer_sale_effects.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "accounts/audit_log_store.hpp"
#include "customers/loyalty_config.hpp"
#include "customers/loyalty_ledger_store.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "history/business_events.hpp"
#include "history/rewind_common.hpp"
#include "history/sale_rewind.hpp"
#include "json/writer.hpp"

namespace pos::customers {

namespace {

struct EarlierEffects {
  std::string customer_id;
  std::int64_t points = 0;
};

Result<std::optional<EarlierEffects>> earlier_effects(db::Connection& connection, std::int64_t sale_id) {
  return db::query_optional_row(
      connection, "SELECT customer_id,loyalty_points_awarded FROM customer_sale_effects WHERE sale_id=?1", {sale_id},
      [](const db::Row& row) -> Result<EarlierEffects> {
        return EarlierEffects{TRY(row.get_text(0)), TRY(row.get_int64(1))};
      });
}

// The sale's event in the history, recording it when missing. Without an
// event the links that start from it cannot be written.
Result<std::optional<std::string>> sale_event(db::Connection& connection, const std::string& sale_key,
                                              std::int64_t sale_id) {
  auto found = TRY(history::find_business_event(connection, "sales", sale_key, "sale.completed"));
  if (found) return found;
  TRY(history::inspect_sale_for_rewind(connection, sale_id));
  return history::find_business_event(connection, "sales", sale_key, "sale.completed");
}

Result<void> record_attachment_events(db::Connection& connection, std::int64_t sale_id,
                                      const std::string& customer_id, std::int64_t points, std::int64_t actor_user_id,
                                      std::string_view actor_name, std::chrono::system_clock::time_point now) {
  const auto sale_key = std::to_string(sale_id);
  const auto sale_event_id = TRY(sale_event(connection, sale_key, sale_id));
  if (sale_event_id)
    TRY(history::record_loyalty_earned_event(connection, sale_id, *sale_event_id, actor_user_id, actor_name));
  if (TRY(history::find_business_event(connection, "sales", sale_key, "sale.customer_attached"))) return {};
  history::BusinessEvent event{
      .event_type = "sale.customer_attached",
      .source_table = "sales",
      .source_id = sale_key,
      .occurred_at = loyalty_time(now),
      .actor_user_id = actor_user_id,
      .actor_name = std::string(actor_name),
      .eligibility = "inspect_only",
      .summary = "Customer attached to sale #" + sale_key,
      .payload = json::Value::object(
          {{"sale_id", sale_id}, {"customer_id", customer_id}, {"loyalty_points_awarded", points}}),
      .entities = {history::RewindEventEntity{.role = "customer",
                                              .entity_type = "customer",
                                              .entity_id = customer_id,
                                              .quantity = std::nullopt,
                                              .amount_cents = std::nullopt,
                                              .metadata = json::Value(json::Object())}}};
  const auto event_id = TRY(history::record_business_event(connection, event));
  if (!sale_event_id) return {};
  TRY(db::conn_execute(connection,
                       "INSERT INTO rewind_event_links(from_event_id,to_event_id,relationship,entity_type,entity_id,"
                       "confidence,evidence_json) VALUES (?1,?2,'customer_attached_to_sale','customer',?3,'exact','{}')",
                       {*sale_event_id, event_id, customer_id}));
  return {};
}

}  // namespace

Result<void> check_sale_effects_customer(db::Connection& connection, std::int64_t sale_id,
                                         std::string_view customer_id) {
  const auto earlier = TRY(earlier_effects(connection, sale_id));
  if (earlier && earlier->customer_id != db::trim_unicode(customer_id))
    return history::refuse("SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
  return {};
}

std::int64_t loyalty_points_for_sale(std::int64_t total_cents, double rate, double multiplier) {
  const auto total = std::max<std::int64_t>(total_cents, 0);
  const double points = std::floor((static_cast<double>(total) / 100.0) * rate * multiplier);
  if (!(points > 0)) return 0;
  // 2^63 is the first double past the range.
  if (points >= 9'223'372'036'854'775'808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(points);
}

Result<std::int64_t> apply_customer_sale_effects(db::Connection& connection, std::int64_t sale_id,
                                                 std::string_view customer_id, std::int64_t total_cents,
                                                 std::optional<std::int64_t> actor_user_id,
                                                 std::string_view actor_name,
                                                 std::chrono::system_clock::time_point now) {
  const std::string id(db::trim_unicode(customer_id));
  if (id.empty()) return history::refuse("CUSTOMER_ID_REQUIRED");
  if (const auto earlier = TRY(earlier_effects(connection, sale_id))) {
    if (earlier->customer_id != id) return history::refuse("SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
    return earlier->points;
  }
  const auto customer = TRY(find_loyalty_customer(connection, id));
  const auto config = TRY(load_loyalty_config(connection));
  const auto total = std::max<std::int64_t>(total_cents, 0);
  const auto points =
      loyalty_enabled(config)
          ? loyalty_points_for_sale(total, loyalty_points_per_currency(config),
                                    loyalty_multiplier_for_balance(config, customer.balance))
          : 0;
  // The balance is not left to wrap: a sum past 64 bits would corrupt it.
  std::int64_t balance_after = 0;
  if (__builtin_add_overflow(customer.balance, points, &balance_after))
    return history::refuse("LOYALTY_BALANCE_OVERFLOW");
  const auto at = loyalty_time(now);
  const auto changed = TRY(db::conn_execute(
      connection,
      "UPDATE customers SET total_spent_cents=total_spent_cents+?1, total_spent=CAST(total_spent_cents+?1 AS REAL)/100.0, "
      "total_orders=total_orders+1, loyalty_points=loyalty_points+?2, version=version+1, updated_at=?3 "
      "WHERE customer_id=?4 AND deleted_at IS NULL",
      {total, points, at, id}));
  if (changed != 1) return history::refuse("CUSTOMER_SALE_UPDATE_CONFLICT");
  if (points > 0) {
    TRY(insert_ledger_entry(connection, LedgerEntry{.customer_row_id = customer.row_id,
                                                    .customer_id = id,
                                                    .customer_name = customer.name,
                                                    .type = "earn",
                                                    .points = points,
                                                    .balance_after = balance_after,
                                                    .reference = "Sale #" + std::to_string(sale_id),
                                                    .sale_id = sale_id,
                                                    .reward_id = std::nullopt,
                                                    .created_at = at,
                                                    .actor = {actor_user_id, std::string(actor_name)}}));
  }
  TRY(db::conn_execute(connection,
                       "INSERT INTO customer_sale_effects(sale_id,customer_row_id,customer_id,sale_total_cents,"
                       "loyalty_points_awarded,applied_at) VALUES (?1,?2,?3,?4,?5,?6)",
                       {sale_id, customer.row_id, id, total, points, at}));
  return points;
}

Result<std::int64_t> attach_customer_to_sale(db::Connection& connection, std::int64_t sale_id,
                                             std::string_view customer_id, std::int64_t actor_user_id,
                                             std::string_view actor_name, std::chrono::system_clock::time_point now) {
  const std::string id(db::trim_unicode(customer_id));
  if (id.empty() || sale_id < 1) return history::refuse("SALE_AND_CUSTOMER_REQUIRED");
  struct Sale {
    std::optional<std::string> customer_id;
    std::int64_t total_cents = 0;
  };
  const auto sale = db::query_row(
      connection,
      "SELECT customer_id, MAX(0,CASE WHEN total_amount_cents != 0 OR total_amount=0 THEN total_amount_cents "
      "ELSE CAST(ROUND(total_amount*100) AS INTEGER) END) FROM sales WHERE id=?1",
      {sale_id}, [](const db::Row& row) -> Result<Sale> {
        return Sale{TRY(row.get_optional_text(0)), TRY(row.get_int64(1))};
      });
  if (!sale) return history::refuse("SALE_NOT_FOUND");
  if (sale->customer_id) {
    const auto current = db::trim_unicode(*sale->customer_id);
    if (!current.empty() && current != id) return history::refuse("SALE_ALREADY_ATTACHED_TO_DIFFERENT_CUSTOMER");
  }
  const bool had_effects = TRY(db::query_row(
      connection, "SELECT COUNT(*)>0 FROM customer_sale_effects WHERE sale_id=?1", {sale_id}, db::read_int64)) != 0;
  if (!had_effects) {
    TRY(db::conn_execute(connection,
                         "UPDATE sales SET customer_id=?1 WHERE id=?2 AND (customer_id IS NULL OR TRIM(customer_id)='' "
                         "OR customer_id=?1)",
                         {id, sale_id}));
  }
  const auto points =
      TRY(apply_customer_sale_effects(connection, sale_id, id, sale->total_cents, actor_user_id, actor_name, now));
  TRY(record_attachment_events(connection, sale_id, id, points, actor_user_id, actor_name, now));
  if (!had_effects) {
    const auto sale_key = std::to_string(sale_id);
    TRY(accounts::insert_audit_log_entry(
        connection,
        accounts::AuditRow{.action = "sale.customer_effects_attached",
                           .user = std::string(actor_name),
                           .details = "Attached sale #" + sale_key + " to customer",
                           .entity_type = "sale",
                           .entity_id = sale_key,
                           .old_value = std::nullopt,
                           .new_value = json::json_value_to_text(json::Value::object(
                               {{"customer_id", id}, {"loyalty_points_awarded", points}})),
                           .severity = "info"},
        now));
  }
  return points;
}

Result<std::int64_t> db_attach_customer_effects_to_sale(db::Database& db, std::int64_t sale_id,
                                                        std::string_view customer_id, std::int64_t actor_user_id,
                                                        std::string_view actor_name,
                                                        std::chrono::system_clock::time_point now) {
  return run_loyalty_write<std::int64_t>(db, [&](db::Connection& connection) {
    return attach_customer_to_sale(connection, sale_id, customer_id, actor_user_id, actor_name, now);
  });
}

}  // namespace pos::customers
