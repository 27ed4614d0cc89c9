#include "restaurant/kitchen_order_rows.hpp"

#include <string>

namespace pos::restaurant {
namespace {

double amount_of_cents(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

Result<KitchenOrder> kitchen_order_with_default(const db::Row& row, std::string_view status_default) {
  KitchenOrder o;
  o.id = TRY(row.get_int64(0));
  // The column has a default but allows NULL: such a row reads as empty
  // time rather than failing the whole list.
  o.timestamp = TRY(row.get_optional_text(1)).value_or("");
  o.device_id = TRY(row.get_text(2));
  o.total_amount = amount_of_cents(TRY(row.get_int64(3)));
  o.items_count = TRY(row.get_int32(4));
  o.table_number = TRY(row.get_optional_text(5));
  o.order_type = TRY(row.get_optional_text(6)).value_or("dine_in");
  o.order_notes = TRY(row.get_optional_text(7));
  o.kitchen_status = TRY(row.get_optional_text(8)).value_or(std::string(status_default));
  o.started_at = TRY(row.get_optional_text(9));
  o.ready_at = TRY(row.get_optional_text(10));
  o.served_at = TRY(row.get_optional_text(11));
  return o;
}

// Columns k+1..k+11 of a line whose id is known.
Result<OrderItemRow> order_item_after_id(const db::Row& row, int k, std::int64_t id) {
  OrderItemRow it;
  it.id = id;
  it.sale_id = TRY(row.get_int64(k + 1));
  it.product_id = TRY(row.get_int64(k + 2));
  it.barcode = TRY(row.get_text(k + 3));
  it.product_name = TRY(row.get_text(k + 4));
  it.quantity = TRY(row.get_int32(k + 5));
  it.unit_price = amount_of_cents(TRY(row.get_int64(k + 6)));
  it.subtotal = amount_of_cents(TRY(row.get_int64(k + 7)));
  it.item_notes = TRY(row.get_optional_text(k + 8));
  it.item_status = TRY(row.get_optional_text(k + 9)).value_or("pending");
  it.category = TRY(row.get_optional_text(k + 10)).value_or("");
  it.prep_time = TRY(row.get_optional_int32(k + 11));
  return it;
}

}  // namespace

Result<KitchenOrder> kitchen_order_from_row(const db::Row& row) {
  return kitchen_order_with_default(row, "completed");
}

Result<std::optional<OrderItemRow>> order_item_row_at_offset(const db::Row& row, int k) {
  auto id = TRY(row.get_optional_int64(k));
  if (!id) return std::optional<OrderItemRow>{};
  return std::optional<OrderItemRow>{TRY(order_item_after_id(row, k, *id))};
}

Result<KitchenOrderLine> read_kitchen_order_line_row(const db::Row& row) {
  KitchenOrderLine pair;
  pair.order = TRY(kitchen_order_from_row(row));
  pair.line = TRY(order_item_row_at_offset(row, 12));
  return pair;
}

Result<OrderItemRow> read_order_item_row(const db::Row& row) {
  auto id = TRY(row.get_int64(0));
  return order_item_after_id(row, 0, id);
}

Result<KitchenOrder> read_unpaid_order_summary_row(const db::Row& row) {
  return kitchen_order_with_default(row, "pending");
}

std::vector<KitchenOrder> group_kitchen_order_lines(std::vector<KitchenOrderLine> rows) {
  std::vector<KitchenOrder> orders;
  for (auto& r : rows) {
    if (orders.empty() || orders.back().id != r.order.id) orders.push_back(std::move(r.order));
    if (r.line) orders.back().items.push_back(std::move(*r.line));
  }
  return orders;
}

}  // namespace pos::restaurant
