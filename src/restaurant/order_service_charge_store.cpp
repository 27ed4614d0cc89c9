#include "restaurant/order_service_charge_store.hpp"

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_items_store.hpp"
#include "restaurant/order_lifecycle_lock.hpp"
#include "restaurant/order_lifecycle_support.hpp"
#include "restaurant/order_store.hpp"

namespace pos::restaurant {
namespace {

struct ChargeBase {
  std::string payment_status;
  std::int64_t subtotal_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t service_charge_cents = 0;
};

Result<ChargeBase> read_charge_base(const db::Row& row) {
  return ChargeBase{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2)), TRY(row.get_int64(3)),
                    TRY(row.get_int64(4))};
}

}  // namespace

Result<RestaurantOrder> update_service_charge(db::Connection& c, const ActingUser& actor, std::int64_t order_id,
                                              std::int64_t service_charge_cents) {
  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  auto stored = db::query_optional_row(c,
                                       "SELECT payment_status, subtotal_cents, discount_cents, tax_cents, "
                                       "service_charge_cents "
                                       "FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL",
                                       {order_id}, read_charge_base);
  if (!stored) return std::unexpected(restaurant_error("order lookup failed: ", stored.error()));
  if (!*stored) return fail("order_not_found");
  const ChargeBase& base = **stored;

  const std::int64_t total = saturating_add(
      saturating_add(saturating_sub(base.subtotal_cents, base.discount_cents), base.tax_cents), service_charge_cents);
  // An unreadable paid sum would put the whole total back on the bill.
  auto paid = sum_order_payments(c, order_id);
  if (!paid) return std::unexpected(restaurant_error("paid sum failed: ", paid.error()));
  const std::int64_t balance = balance_due(total, *paid);
  // The payment status follows the new total, so a raised charge on a paid
  // order shows as owed and a lowered one can settle it.
  const std::string payment_status = payment_status_follows_total(base.payment_status)
                                         ? std::string(derived_payment_status(total, *paid))
                                         : base.payment_status;

  if (auto updated = db::conn_execute(c,
                                      "UPDATE restaurant_orders SET service_charge_cents = ?1, total_cents = ?2, "
                                      "balance_cents = ?3, payment_status = ?4, updated_at = datetime('now') "
                                      "WHERE id = ?5",
                                      {service_charge_cents, total, balance, payment_status, order_id});
      !updated)
    return std::unexpected(restaurant_error("service charge update failed: ", updated.error()));

  const auto payload = json::Value::object({
      {"old_service_charge_cents", base.service_charge_cents},
      {"new_service_charge_cents", service_charge_cents},
      {"new_total_cents", total},
  });
  if (auto event = record_order_event(c, order_id, OrderEventType::ServiceChargeOverridden, actor, payload); !event)
    return std::unexpected(restaurant_error("event append failed: ", event.error()));

  auto order = load_order(c, order_id);
  if (!order) return std::unexpected(restaurant_error("order read-back failed: ", order.error()));
  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return order;
}

Result<RestaurantOrder> db_restaurant_update_service_charge(const db::Database& database, const ActingUser& actor,
                                                            std::int64_t order_id, std::int64_t service_charge_cents) {
  return with_db_lock(database, update_service_charge, actor, order_id, service_charge_cents);
}

}  // namespace pos::restaurant
