// Counter kitchen orders: unpaid sales sent to the kitchen, kept on `sales`,
// with their lines kept on `sale_items`. Amounts are reals in currency units
// (the stored cents divided by 100); the writers put every key in
// declaration order, an absent value or a non-finite real as null, and
// `items` always as a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json.hpp"

namespace pos::restaurant {

// One line of a kitchen order. `item_status` is "pending" when taken, then
// "preparing" and "ready"; "voided" marks a cancelled line.
struct OrderItemRow {
  std::optional<std::int64_t> id;
  std::int64_t sale_id = 0;
  std::int64_t product_id = 0;
  std::string barcode;
  std::string product_name;
  std::int32_t quantity = 0;
  double unit_price = 0.0;
  double subtotal = 0.0;
  std::optional<std::string> item_notes;
  std::string item_status;
  std::string category;
  std::optional<std::int32_t> prep_time;

  friend bool operator==(const OrderItemRow&, const OrderItemRow&) = default;
};
POS_RECORD(OrderItemRow, "OrderItemRow",
           field("id", &OrderItemRow::id, optional),
           field("sale_id", &OrderItemRow::sale_id, required),
           field("product_id", &OrderItemRow::product_id, required),
           field("barcode", &OrderItemRow::barcode, required),
           field("product_name", &OrderItemRow::product_name, required),
           field("quantity", &OrderItemRow::quantity, required),
           field("unit_price", &OrderItemRow::unit_price, required),
           field("subtotal", &OrderItemRow::subtotal, required),
           field("item_notes", &OrderItemRow::item_notes, optional),
           field("item_status", &OrderItemRow::item_status, required),
           field("category", &OrderItemRow::category, required),
           field("prep_time", &OrderItemRow::prep_time, optional));

// A counter kitchen order. `kitchen_status` is "pending" when taken, then
// "preparing", "ready", "served" and "completed".
struct KitchenOrder {
  std::optional<std::int64_t> id;
  std::string timestamp;
  std::string device_id;
  double total_amount = 0.0;
  std::int32_t items_count = 0;
  std::optional<std::string> table_number;
  std::string order_type;
  std::optional<std::string> order_notes;
  std::string kitchen_status;
  std::optional<std::string> started_at;
  std::optional<std::string> ready_at;
  std::optional<std::string> served_at;
  std::vector<OrderItemRow> items;

  friend bool operator==(const KitchenOrder&, const KitchenOrder&) = default;
};
POS_RECORD(KitchenOrder, "KitchenOrder",
           field("id", &KitchenOrder::id, optional),
           field("timestamp", &KitchenOrder::timestamp, required),
           field("device_id", &KitchenOrder::device_id, required),
           field("total_amount", &KitchenOrder::total_amount, required),
           field("items_count", &KitchenOrder::items_count, required),
           field("table_number", &KitchenOrder::table_number, optional),
           field("order_type", &KitchenOrder::order_type, required),
           field("order_notes", &KitchenOrder::order_notes, optional),
           field("kitchen_status", &KitchenOrder::kitchen_status, required),
           field("started_at", &KitchenOrder::started_at, optional),
           field("ready_at", &KitchenOrder::ready_at, optional),
           field("served_at", &KitchenOrder::served_at, optional),
           field("items", &KitchenOrder::items, default_value));

// The lines of a cancelled kitchen order as the deleted-sales history keeps
// them: a JSON list of [product_id, quantity] pairs, e.g. [[12,2],[7,1]].
std::string kitchen_items_json(const std::vector<std::pair<std::int64_t, std::int32_t>>& lines);

}  // namespace pos::restaurant
