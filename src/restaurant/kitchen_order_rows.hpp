// Row readers of counter kitchen orders. A kitchen order is read from the
// twelve sale columns below and a line from the twelve line columns; money
// leaves the database as integer cents (the cents column, or for older rows
// the real column times 100 rounded, chosen in SQL) and becomes currency
// units here. NULL kitchen columns read as fixed texts: order type
// "dine_in", item status "pending", the empty category; the kitchen status
// default depends on the list (see each reader). A NULL `timestamp` reads as
// the empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "restaurant/kitchen_order_records.hpp"

namespace pos::restaurant {

// The twelve sale columns of a kitchen order; the query names `sales` as `s`.
inline constexpr std::string_view kKitchenOrderColumns =
    "s.id, s.timestamp, s.device_id, "
    "CASE WHEN s.total_amount_cents != 0 OR s.total_amount = 0 THEN s.total_amount_cents "
    "ELSE CAST(ROUND(s.total_amount * 100) AS INTEGER) END, "
    "s.items_count, s.table_number, s.order_type, s.order_notes, s.kitchen_status, s.started_at, "
    "s.ready_at, s.served_at";

// The twelve line columns of a kitchen order line; the query names
// `sale_items` as `si`.
inline constexpr std::string_view kOrderItemRowColumns =
    "si.id, si.sale_id, si.product_id, si.barcode, si.product_name, si.quantity, "
    "CASE WHEN si.unit_price_cents != 0 OR si.unit_price = 0 THEN si.unit_price_cents "
    "ELSE CAST(ROUND(si.unit_price * 100) AS INTEGER) END, "
    "CASE WHEN si.subtotal_cents != 0 OR si.subtotal = 0 THEN si.subtotal_cents "
    "ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END, "
    "si.item_notes, si.item_status, si.category, si.prep_time";

// A kitchen order from columns 0..11 (`items` empty); a NULL kitchen status
// reads as "completed".
Result<KitchenOrder> kitchen_order_from_row(const db::Row& row);

// A line from columns k..k+11, or none when the line id at k is NULL (a sale
// without lines in a LEFT JOIN); the other columns are then not read.
Result<std::optional<OrderItemRow>> order_item_row_at_offset(const db::Row& row, int k);

// One sale joined to one of its lines: kKitchenOrderColumns then
// kOrderItemRowColumns.
struct KitchenOrderLine {
  KitchenOrder order;
  std::optional<OrderItemRow> line;
};
Result<KitchenOrderLine> read_kitchen_order_line_row(const db::Row& row);

// One line: kOrderItemRowColumns; a NULL line id fails the read.
Result<OrderItemRow> read_order_item_row(const db::Row& row);

// One unpaid sale without its lines: kKitchenOrderColumns; a NULL kitchen
// status reads as "pending".
Result<KitchenOrder> read_unpaid_order_summary_row(const db::Row& row);

// Folds joined rows, in query order, into kitchen orders: a row whose order id
// differs from the previous row's starts a new order, and its line (when
// present) is appended to the order being built.
std::vector<KitchenOrder> group_kitchen_order_lines(std::vector<KitchenOrderLine> rows);

}  // namespace pos::restaurant
