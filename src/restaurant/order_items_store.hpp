// Adding items to a restaurant order: one line per item with its own total,
// the order's subtotal, total and balance worked out again (an "unpaid",
// "partial" or "paid" status following the new total), and a new order sent
// to the kitchen when an item without a later course is among them.
// One immediate transaction: the whole list is added, or nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/record.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// One item to add, as the page sends it (snake_case keys; other keys are
// skipped). A quantity below 2 counts as 1; a course below 1, or none, is
// course 0, which goes to the kitchen with the order at once.
struct AddOrderItemInput {
  std::int64_t product_id = 0;
  std::optional<std::string> barcode;
  std::string name;
  std::int32_t quantity = 1;
  std::int64_t unit_price_cents = 0;
  std::optional<std::int64_t> discount_cents;
  std::optional<std::int64_t> tax_cents;
  std::optional<std::int64_t> service_charge_cents;
  std::optional<std::string> modifiers_json;
  std::optional<std::int32_t> course;
  std::optional<std::string> station;
  std::optional<std::int32_t> seat_number;

  friend bool operator==(const AddOrderItemInput&, const AddOrderItemInput&) = default;
};
POS_RECORD(AddOrderItemInput, "AddOrderItemInput",
           field("product_id", &AddOrderItemInput::product_id, required),
           field("barcode", &AddOrderItemInput::barcode, optional),
           field("name", &AddOrderItemInput::name, required),
           field("quantity", &AddOrderItemInput::quantity, required),
           field("unit_price_cents", &AddOrderItemInput::unit_price_cents, required),
           field("discount_cents", &AddOrderItemInput::discount_cents, optional),
           field("tax_cents", &AddOrderItemInput::tax_cents, optional),
           field("service_charge_cents", &AddOrderItemInput::service_charge_cents, optional),
           field("modifiers_json", &AddOrderItemInput::modifiers_json, optional),
           field("course", &AddOrderItemInput::course, optional),
           field("station", &AddOrderItemInput::station, optional),
           field("seat_number", &AddOrderItemInput::seat_number, optional));

// The paid total of an order: its payment rows not voided, reversals and
// refunds included, never below 0. A database failure is handed on.
Result<std::int64_t> sum_order_payments(db::Connection& connection, std::int64_t order_id);

// Adds the items on a held connection; answers them in input order as read back.
Result<std::vector<RestaurantOrderItem>> add_order_items(db::Connection& connection, const ActingUser& actor,
                                                         std::int64_t order_id,
                                                         const std::vector<AddOrderItemInput>& items);
Result<std::vector<RestaurantOrderItem>> db_restaurant_add_order_items(const db::Database& database,
                                                                       const ActingUser& actor,
                                                                       std::int64_t order_id,
                                                                       const std::vector<AddOrderItemInput>& items);

}  // namespace pos::restaurant
