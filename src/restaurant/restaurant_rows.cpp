#include "restaurant/restaurant_rows.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pos::restaurant {

std::int32_t quantity_from_real(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  if (value <= kMin) return std::numeric_limits<std::int32_t>::min();
  if (value >= kMax) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::trunc(value));
}

Result<RestaurantOrder> restaurant_order_from_row(const db::Row& row) {
  RestaurantOrder o;
  o.id = TRY(row.get_int64(0));
  o.public_id = TRY(row.get_text(1));
  o.table_id = TRY(row.get_optional_int64(2));
  o.table_session_id = TRY(row.get_optional_int64(3));
  o.server_id = TRY(row.get_optional_int64(4));
  o.server_name_at_creation = TRY(row.get_optional_text(5));
  o.guest_count = TRY(row.get_int32(6));
  o.order_type = TRY(row.get_text(7));
  o.service_status = TRY(row.get_text(8));
  o.payment_status = TRY(row.get_text(9));
  o.currency = TRY(row.get_text(10));
  o.subtotal_cents = TRY(row.get_int64(11));
  o.discount_cents = TRY(row.get_int64(12));
  o.tax_cents = TRY(row.get_int64(13));
  o.service_charge_cents = TRY(row.get_int64(14));
  o.tip_cents = TRY(row.get_int64(15));
  o.total_cents = TRY(row.get_int64(16));
  o.paid_cents = TRY(row.get_int64(17));
  o.balance_cents = TRY(row.get_int64(18));
  o.opened_at = TRY(row.get_text(19));
  o.sent_to_kitchen_at = TRY(row.get_optional_text(20));
  o.ready_at = TRY(row.get_optional_text(21));
  o.served_at = TRY(row.get_optional_text(22));
  o.closed_at = TRY(row.get_optional_text(23));
  o.voided_at = TRY(row.get_optional_text(24));
  o.void_reason = TRY(row.get_optional_text(25));
  o.legacy_sale_id = TRY(row.get_optional_int64(26));
  o.created_by = TRY(row.get_optional_int64(27));
  o.updated_at = TRY(row.get_text(28));
  return o;
}

Result<RestaurantOrderItem> restaurant_order_item_from_row(const db::Row& row) {
  RestaurantOrderItem i;
  i.id = TRY(row.get_int64(0));
  i.order_id = TRY(row.get_int64(1));
  i.product_id = TRY(row.get_optional_int64(2));
  i.barcode = TRY(row.get_optional_text(3));
  i.name = TRY(row.get_text(4));
  i.quantity = quantity_from_real(TRY(row.get_double(5)));
  i.unit_price_cents = TRY(row.get_int64(6));
  i.discount_cents = TRY(row.get_int64(7));
  i.tax_cents = TRY(row.get_int64(8));
  i.service_charge_cents = TRY(row.get_int64(9));
  i.total_cents = TRY(row.get_int64(10));
  i.modifiers_json = TRY(row.get_optional_text(11));
  i.course = TRY(row.get_int32(12));
  i.station = TRY(row.get_optional_text(13));
  i.kitchen_status = TRY(row.get_text(14));
  i.fired_at = TRY(row.get_optional_text(15));
  i.ready_at = TRY(row.get_optional_text(16));
  i.served_at = TRY(row.get_optional_text(17));
  i.voided_at = TRY(row.get_optional_text(18));
  i.void_reason = TRY(row.get_optional_text(19));
  i.comp_reason = TRY(row.get_optional_text(20));
  i.comp_user_id = TRY(row.get_optional_int64(21));
  i.seat_number = TRY(row.get_optional_int32(22));
  i.created_at = TRY(row.get_text(23));
  i.updated_at = TRY(row.get_text(24));
  return i;
}

namespace {

// The column has INTEGER affinity, so an id bound as the text "42" is stored
// as the integer 42; reading it strictly as text would make every list of
// that order's payments fail. Both storage classes give the id's text.
Result<std::optional<std::string>> credit_customer_text(const db::Row& row, int index) {
  auto value = TRY(row.get_value(index));
  if (const auto* number = std::get_if<std::int64_t>(&value)) return std::optional<std::string>(std::to_string(*number));
  return row.get_optional_text(index);
}

}  // namespace

Result<RestaurantPayment> restaurant_payment_from_row(const db::Row& row) {
  RestaurantPayment p;
  p.id = TRY(row.get_int64(0));
  p.order_id = TRY(row.get_int64(1));
  p.method = TRY(row.get_text(2));
  p.amount_cents = TRY(row.get_int64(3));
  p.tip_cents = TRY(row.get_int64(4));
  p.change_cents = TRY(row.get_int64(5));
  p.gift_card_id = TRY(row.get_optional_int64(6));
  p.credit_customer_id = TRY(credit_customer_text(row, 7));
  p.split_payment_id = TRY(row.get_optional_int64(8));
  p.captured_at = TRY(row.get_text(9));
  p.voided_at = TRY(row.get_optional_text(10));
  p.reversal_of_payment_id = TRY(row.get_optional_int64(11));
  p.actor_user_id = TRY(row.get_optional_int64(12));
  p.notes = TRY(row.get_optional_text(13));
  return p;
}

Result<RestaurantOrderEvent> restaurant_order_event_from_row(const db::Row& row) {
  RestaurantOrderEvent e;
  e.id = TRY(row.get_int64(0));
  e.order_id = TRY(row.get_int64(1));
  e.event_type = TRY(row.get_text(2));
  e.event_payload_json = TRY(row.get_text(3));
  e.actor_user_id = TRY(row.get_optional_int64(4));
  e.actor_role = TRY(row.get_optional_text(5));
  e.actor_name_at_event = TRY(row.get_optional_text(6));
  e.created_at = TRY(row.get_text(7));
  return e;
}

namespace {

json::Value optional_text_value(std::optional<std::string> text) {
  return text ? json::Value(std::move(*text)) : json::Value();
}

// The writer puts a real that is not finite as null.
json::Value real_value(double number) { return json::Value(number); }

json::Value object_of(std::vector<json::Member> members) {
  return json::Value(json::Object::from_unsorted(std::move(members)));
}

}  // namespace

Result<json::Value> read_reservation_row(const db::Row& row) {
  return object_of({
      {"id", json::Value(TRY(row.get_int64(0)))},
      {"table_id", json::Value(TRY(row.get_int64(1)))},
      {"customer_name", json::Value(TRY(row.get_text(2)))},
      {"customer_phone", optional_text_value(TRY(row.get_optional_text(3)))},
      {"party_size", json::Value(static_cast<std::int64_t>(TRY(row.get_int32(4))))},
      {"reserved_date", json::Value(TRY(row.get_text(5)))},
      {"reserved_time", json::Value(TRY(row.get_text(6)))},
      {"reserved_at_utc", json::Value(TRY(row.get_text(7)))},
      {"timezone_name", json::Value(TRY(row.get_text(8)))},
      {"duration_minutes", json::Value(static_cast<std::int64_t>(TRY(row.get_int32(9))))},
      {"notes", optional_text_value(TRY(row.get_optional_text(10)))},
      {"status", json::Value(TRY(row.get_text(11)))},
      {"created_at", optional_text_value(TRY(row.get_optional_text(12)))},
  });
}

Result<json::Value> read_recipe_row(const db::Row& row) {
  return object_of({
      {"id", json::Value(TRY(row.get_int64(0)))},
      {"product_barcode", json::Value(TRY(row.get_text(1)))},
      {"product_name", json::Value(TRY(row.get_text(2)))},
      {"yield_quantity", real_value(TRY(row.get_double(3)))},
      {"yield_unit", optional_text_value(TRY(row.get_optional_text(4)))},
      {"prep_time_minutes", json::Value(TRY(row.get_int64(5)))},
      {"instructions", json::Value(TRY(row.get_text(6)))},
      {"total_cost_cents", json::Value(TRY(row.get_int64(7)))},
      {"food_cost_percent", real_value(TRY(row.get_double(8)))},
      {"legacy_id", optional_text_value(TRY(row.get_optional_text(9)))},
      {"created_at", json::Value(TRY(row.get_text(10)))},
      {"updated_at", json::Value(TRY(row.get_text(11)))},
  });
}

Result<json::Value> read_modifier_row(const db::Row& row) {
  return object_of({
      {"id", json::Value(TRY(row.get_int64(0)))},
      {"name", json::Value(TRY(row.get_text(1)))},
      {"price_cents", json::Value(TRY(row.get_int64(2)))},
      {"is_default", json::Value(TRY(row.get_bool(3)))},
      {"is_active", json::Value(TRY(row.get_bool(4)))},
  });
}

Result<std::int64_t> read_product_modifier_group_id_row(const db::Row& row) { return row.get_int64(0); }

Result<SaleTaxItem> read_restaurant_sale_tax_item_row(const db::Row& row) {
  SaleTaxItem item;
  item.barcode = TRY(row.get_text(0));
  item.category = TRY(row.get_text(1));
  item.tax_rule_id = TRY(row.get_optional_int64(2));
  item.quantity = TRY(row.get_int64(3));
  item.subtotal_cents = TRY(row.get_int64(4));
  return item;
}

}  // namespace pos::restaurant
