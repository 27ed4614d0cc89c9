#include "restaurant/order_items_store.hpp"

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "restaurant/order_event_log.hpp"
#include "restaurant/order_lifecycle_lock.hpp"
#include "restaurant/order_lifecycle_support.hpp"
#include "restaurant/order_store.hpp"

namespace pos::restaurant {
namespace {

struct OrderMoney {
  std::string service_status;
  std::string payment_status;
  std::int64_t subtotal_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t service_charge_cents = 0;
};

Result<OrderMoney> read_order_money(const db::Row& row) {
  return OrderMoney{TRY(row.get_text(0)),  TRY(row.get_text(1)),  TRY(row.get_int64(2)),
                    TRY(row.get_int64(3)), TRY(row.get_int64(4)), TRY(row.get_int64(5))};
}

// The values one input item is stored with.
struct ItemLine {
  std::int32_t quantity = 1;
  std::int64_t discount_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t service_charge_cents = 0;
  std::int64_t total_cents = 0;
  std::int32_t course = 0;
  bool immediate = true;
};

ItemLine line_of(const AddOrderItemInput& item) {
  ItemLine line;
  line.quantity = item.quantity >= 2 ? item.quantity : 1;
  line.discount_cents = item.discount_cents.value_or(0);
  line.tax_cents = item.tax_cents.value_or(0);
  line.service_charge_cents = item.service_charge_cents.value_or(0);
  line.total_cents =
      saturating_add(saturating_add(saturating_sub(saturating_mul(line.quantity, item.unit_price_cents), line.discount_cents),
                          line.tax_cents),
                line.service_charge_cents);
  line.course = item.course.value_or(0) >= 1 ? *item.course : 0;
  line.immediate = line.course == 0;
  return line;
}

}  // namespace

Result<std::int64_t> sum_order_payments(db::Connection& c, std::int64_t order_id) {
  const auto sum = TRY(db::query_row(
      c, "SELECT COALESCE(SUM(amount_cents), 0) FROM restaurant_payments WHERE order_id = ?1 AND voided_at IS NULL",
      {order_id}, db::read_int64));
  return sum > 0 ? sum : 0;
}

Result<std::vector<RestaurantOrderItem>> add_order_items(db::Connection& c, const ActingUser& actor,
                                                         std::int64_t order_id,
                                                         const std::vector<AddOrderItemInput>& items) {
  if (items.empty()) return fail("items must not be empty");

  auto tx = db::Transaction::immediate(c);
  if (!tx) return std::unexpected(restaurant_error("transaction begin failed: ", tx.error()));

  auto order = db::query_optional_row(c,
                                      "SELECT service_status, payment_status, subtotal_cents, discount_cents, tax_cents, "
                                      "service_charge_cents FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL",
                                      {order_id}, read_order_money);
  if (!order) return std::unexpected(restaurant_error("order lookup failed: ", order.error()));
  if (!*order) return fail("order_not_found");
  const OrderMoney& money = **order;
  const auto status = parse_service_status(money.service_status);
  if (!status) return fail("invalid service_status in DB: " + money.service_status);
  if (*status == ServiceStatus::Closed) return fail("cannot add items to a closed order");

  std::vector<std::int64_t> item_ids;
  item_ids.reserve(items.size());
  std::int64_t subtotal = money.subtotal_cents;
  bool any_immediate = false;
  for (const auto& item : items) {
    const ItemLine line = line_of(item);
    auto inserted = db::conn_execute(
        c,
        "INSERT INTO restaurant_order_items (order_id, product_id, barcode, name, quantity, unit_price_cents, "
        "discount_cents, tax_cents, service_charge_cents, total_cents, modifiers_json, course, station, "
        "seat_number, kitchen_status) VALUES (?1, ?2, COALESCE(?3, ''), ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
        "COALESCE(?11, '[]'), ?12, ?13, ?14, 'pending')",
        {order_id, item.product_id, item.barcode, item.name, line.quantity, item.unit_price_cents,
         line.discount_cents, line.tax_cents, line.service_charge_cents, line.total_cents, item.modifiers_json,
         line.course, item.station, item.seat_number});
    if (!inserted) return std::unexpected(restaurant_error("item insert failed: ", inserted.error()));
    item_ids.push_back(db::last_insert_rowid(c));
    subtotal = saturating_add(subtotal, line.total_cents);
    any_immediate = any_immediate || line.immediate;
  }

  const std::int64_t total =
      saturating_sub(saturating_add(saturating_add(subtotal, money.tax_cents), money.service_charge_cents), money.discount_cents);
  // The balance decides what the till asks for: a paid sum that cannot be
  // read fails the addition rather than asking for the whole total again.
  auto paid = sum_order_payments(c, order_id);
  if (!paid) return std::unexpected(restaurant_error("paid sum failed: ", paid.error()));
  const std::int64_t balance = balance_due(total, *paid);
  // A paid order that takes more items owes again: left "paid", it would
  // hide the balance and free its table for a second order.
  const std::string payment_status = payment_status_follows_total(money.payment_status)
                                         ? std::string(derived_payment_status(total, *paid))
                                         : money.payment_status;

  if (auto updated = db::conn_execute(c,
                                      "UPDATE restaurant_orders SET subtotal_cents = ?1, total_cents = ?2, "
                                      "balance_cents = ?3, payment_status = ?4, updated_at = datetime('now') "
                                      "WHERE id = ?5",
                                      {subtotal, total, balance, payment_status, order_id});
      !updated)
    return std::unexpected(restaurant_error("order totals update failed: ", updated.error()));

  if (*status == ServiceStatus::New && any_immediate) {
    if (auto moved = db::conn_execute(c,
                                      "UPDATE restaurant_orders SET service_status = 'sent_to_kitchen', "
                                      "sent_to_kitchen_at = datetime('now'), updated_at = datetime('now') "
                                      "WHERE id = ?1",
                                      {order_id});
        !moved)
      return std::unexpected(restaurant_error("service_status update failed: ", moved.error()));
  }

  json::Array ids;
  for (const auto id : item_ids) ids.emplace_back(id);
  const auto payload = json::Value::object({
      {"item_ids", json::Value(std::move(ids))},
      {"count", static_cast<std::int64_t>(items.size())},
      {"subtotal_cents", subtotal},
      {"total_cents", total},
  });
  if (auto event = record_order_event(c, order_id, OrderEventType::ItemsAdded, actor, payload); !event)
    return std::unexpected(restaurant_error("event append failed: ", event.error()));

  std::vector<RestaurantOrderItem> added;
  added.reserve(item_ids.size());
  for (const auto id : item_ids) added.push_back(TRY(load_order_item(c, id)));

  if (auto done = tx->commit(); !done) return std::unexpected(restaurant_error("commit failed: ", done.error()));
  return added;
}

Result<std::vector<RestaurantOrderItem>> db_restaurant_add_order_items(const db::Database& database,
                                                                       const ActingUser& actor,
                                                                       std::int64_t order_id,
                                                                       const std::vector<AddOrderItemInput>& items) {
  return with_db_lock(database, add_order_items, actor, order_id, items);
}

}  // namespace pos::restaurant
