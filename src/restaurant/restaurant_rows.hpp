// Row readers of the restaurant order tables. Each reads its columns by
// position, in the order of the select lists below; a NULL in a
// non-optional column, a value of another type or a 32-bit field out of
// range fails the read (and with it the whole query).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// The 29 columns of `RestaurantOrder`, the select list of every order query.
inline constexpr std::string_view kOrderColumns =
    "id, public_id, table_id, table_session_id, server_id, server_name_at_creation, guest_count, "
    "order_type, service_status, payment_status, currency, subtotal_cents, discount_cents, tax_cents, "
    "service_charge_cents, tip_cents, total_cents, paid_cents, balance_cents, opened_at, "
    "sent_to_kitchen_at, ready_at, served_at, closed_at, voided_at, void_reason, legacy_sale_id, "
    "created_by, updated_at";

// The 25 columns of `RestaurantOrderItem`, the select list of every item query.
inline constexpr std::string_view kOrderItemColumns =
    "id, order_id, product_id, barcode, name, quantity, unit_price_cents, discount_cents, tax_cents, "
    "service_charge_cents, total_cents, modifiers_json, course, station, kitchen_status, fired_at, "
    "ready_at, served_at, voided_at, void_reason, comp_reason, comp_user_id, seat_number, created_at, "
    "updated_at";

// The 14 columns of `RestaurantPayment`. The customer reference is read as
// text whatever form it is stored in, so every reference answers exactly as
// it was given; a number stored by an older version reads as its decimal text.
inline constexpr std::string_view kPaymentColumns =
    "id, order_id, method, amount_cents, tip_cents, change_cents, gift_card_id, CAST(credit_customer_id AS TEXT), "
    "split_payment_id, captured_at, voided_at, reversal_of_payment_id, actor_user_id, notes";

// The 8 columns of `RestaurantOrderEvent`.
inline constexpr std::string_view kOrderEventColumns =
    "id, order_id, event_type, event_payload_json, actor_user_id, actor_role, actor_name_at_event, "
    "created_at";

Result<RestaurantOrder> restaurant_order_from_row(const db::Row& row);
// `quantity` is read as a real (an integer is accepted) and truncated toward
// zero, clamped to 32 bits, NaN as 0: a stored 2.5 reads as 2.
Result<RestaurantOrderItem> restaurant_order_item_from_row(const db::Row& row);
// `credit_customer_id` is bound and read as text; a value stored as an
// integer (the column's affinity) reads as its decimal text.
Result<RestaurantPayment> restaurant_payment_from_row(const db::Row& row);
Result<RestaurantOrderEvent> restaurant_order_event_from_row(const db::Row& row);

// The same readers under the names of the lists they serve.
inline Result<RestaurantOrderEvent> read_order_event_row(const db::Row& row) {
  return restaurant_order_event_from_row(row);
}
inline Result<RestaurantPayment> read_restaurant_payment_row(const db::Row& row) {
  return restaurant_payment_from_row(row);
}
inline Result<RestaurantOrderItem> read_restaurant_order_item_row(const db::Row& row) {
  return restaurant_order_item_from_row(row);
}

// ---- Readers of the other dining-room lists ------------------------------------
// Rows returned as JSON objects (keys in byte order), one member per column
// under its column name; an absent optional value is null, a real that is not
// finite is null. A column the schema lets be NULL is read as optional, so one
// old row never fails the whole list.

// id, table_id, customer_name, customer_phone, party_size, reserved_date,
// reserved_time, reserved_at_utc, timezone_name, duration_minutes, notes,
// status, created_at.
Result<json::Value> read_reservation_row(const db::Row& row);
// r.id, r.product_barcode, r.product_name, r.yield_quantity, r.yield_unit,
// r.prep_time_minutes, r.instructions, r.total_cost_cents, r.food_cost_percent,
// r.legacy_id, r.created_at, r.updated_at.
Result<json::Value> read_recipe_row(const db::Row& row);
// id, name, price_cents, is_default, is_active.
Result<json::Value> read_modifier_row(const db::Row& row);
// group_id.
Result<std::int64_t> read_product_modifier_group_id_row(const db::Row& row);

// One item of a sale being recorded for a restaurant order, as the tax
// snapshot checks it.
struct SaleTaxItem {
  std::string barcode;
  std::string category;
  std::optional<std::int64_t> tax_rule_id;
  std::int64_t quantity = 0;
  std::int64_t subtotal_cents = 0;

  friend bool operator==(const SaleTaxItem&, const SaleTaxItem&) = default;
};
// The select list and source of the sale tax items of one sale (?1).
inline constexpr std::string_view kSaleTaxItemsSql =
    "SELECT si.barcode, COALESCE(p.category, si.category, ''), p.tax_rate_id, si.quantity, si.subtotal_cents "
    "FROM sale_items si LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ?1";
Result<SaleTaxItem> read_restaurant_sale_tax_item_row(const db::Row& row);

// The whole-number quantity of a stored REAL quantity.
std::int32_t quantity_from_real(double value);

}  // namespace pos::restaurant
