#include "restaurant/unpaid_table_orders_store.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "restaurant/kitchen_order_rows.hpp"

namespace pos::restaurant {
namespace {

const std::string kOrderByIdSql = "SELECT " + std::string(kKitchenOrderColumns) +
                                  " FROM sales s WHERE s.id = ?1 AND s.payment_status = 'unpaid' LIMIT 1";
const std::string kOrderLinesSql =
    "SELECT " + std::string(kOrderItemRowColumns) + " FROM sale_items si WHERE si.sale_id = ?1";
// Sales taken in the same second stay whole: ordering by line id alone would
// interleave their lines and count a sale twice.
const std::string kTableBillSql = "SELECT " + std::string(kKitchenOrderColumns) + ", " +
                                  std::string(kOrderItemRowColumns) +
                                  " FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id"
                                  " WHERE s.payment_status = 'unpaid' AND s.table_number = ?1"
                                  " ORDER BY s.timestamp ASC, s.id ASC, si.id ASC";
const std::string kSummarySql = "SELECT " + std::string(kKitchenOrderColumns) +
                                " FROM sales s WHERE s.payment_status = 'unpaid' ORDER BY s.timestamp DESC LIMIT 200";

bool has_notes(const KitchenOrder& order) { return order.order_notes && !order.order_notes->empty(); }

Result<std::optional<KitchenOrder>> unpaid_order_by_id(db::Connection& c, std::int64_t order_id) {
  auto order = TRY(db::query_optional_row(c, kOrderByIdSql, {order_id}, read_unpaid_order_summary_row));
  if (!order) return order;
  order->items = TRY(db::query_rows(c, kOrderLinesSql, {order_id}, read_order_item_row));
  return order;
}

Result<std::optional<KitchenOrder>> unpaid_table_bill(db::Connection& c, const std::string& table_number) {
  auto rows = TRY(db::query_rows(c, kTableBillSql, {table_number}, read_kitchen_order_line_row));
  auto orders = group_kitchen_order_lines(std::move(rows));
  if (orders.empty()) return std::optional<KitchenOrder>();
  return std::optional<KitchenOrder>(merge_table_bill(std::move(orders)));
}

}  // namespace

KitchenOrder merge_table_bill(std::vector<KitchenOrder> orders) {
  if (orders.size() == 1) return std::move(orders.front());
  KitchenOrder bill = std::move(orders.front());
  // Totals are added in cents, so the bill shows the cents the orders hold.
  std::int64_t total_cents = db::amount_to_cents(bill.total_amount);
  std::int64_t items_count = bill.items_count;
  std::vector<std::string> notes;
  if (has_notes(bill)) notes.push_back(*bill.order_notes);
  for (std::size_t i = 1; i < orders.size(); ++i) {
    auto& order = orders[i];
    total_cents += db::amount_to_cents(order.total_amount);
    items_count += order.items_count;
    if (has_notes(order)) notes.push_back(*order.order_notes);
    std::move(order.items.begin(), order.items.end(), std::back_inserter(bill.items));
  }
  bill.total_amount = db::cents_to_amount(total_cents);
  bill.items_count = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(items_count, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()));
  if (notes.size() >= 2) {
    std::string joined = notes.front();
    for (std::size_t i = 1; i < notes.size(); ++i) joined += " | " + notes[i];
    bill.order_notes = std::move(joined);
  }
  return bill;
}

Result<std::optional<KitchenOrder>> db_get_unpaid_restaurant_order(db::Database& db,
                                                                   std::optional<std::int64_t> order_id,
                                                                   const std::optional<std::string>& table_number) {
  auto guard = TRY(db.conn());
  if (order_id) return unpaid_order_by_id(*guard, *order_id);
  if (table_number) return unpaid_table_bill(*guard, *table_number);
  return std::optional<KitchenOrder>();
}

Result<std::vector<KitchenOrder>> db_get_all_unpaid_orders_summary(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, kSummarySql, {}, read_unpaid_order_summary_row);
}

Result<std::vector<std::int64_t>> select_unpaid_table_sale_ids(db::Connection& connection,
                                                               const std::string& table_number) {
  return db::query_rows(connection, "SELECT id FROM sales WHERE payment_status = 'unpaid' AND table_number = ?1 ORDER BY id",
                        {table_number}, db::read_int64);
}

}  // namespace pos::restaurant
