// The records of restaurant orders, their items, their payments and their
// event log, as read from the restaurant tables and written to the user
// interface: every key always present, in the order declared here, an absent
// optional value as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/json.hpp"
#include "json/record.hpp"

namespace pos::restaurant {

// The failure of the order, payment and table-session write operations: one
// text and nothing else (a bare code, a short sentence, or a step prefix
// followed by the database error's text). Commands pass it on unchanged.
using RestaurantError = pos::Error;

// "order lookup failed: " + the database error's text, and the like.
inline RestaurantError restaurant_error(std::string_view prefix, const pos::Error& cause) {
  return RestaurantError(std::string(prefix) + cause.message);
}

// The signed-in user on whose behalf an operation runs: the default server,
// the creator of an order and the actor of its events.
struct ActingUser {
  std::int64_t id = 0;
  std::string name;
  std::string role;

  friend bool operator==(const ActingUser&, const ActingUser&) = default;
};

// One row of `restaurant_orders` without `deleted_at`.
struct RestaurantOrder {
  std::int64_t id = 0;
  std::string public_id;
  std::optional<std::int64_t> table_id;
  std::optional<std::int64_t> table_session_id;
  std::optional<std::int64_t> server_id;
  std::optional<std::string> server_name_at_creation;
  std::int32_t guest_count = 1;
  std::string order_type;
  std::string service_status;
  std::string payment_status;
  std::string currency;
  std::int64_t subtotal_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t service_charge_cents = 0;
  std::int64_t tip_cents = 0;
  std::int64_t total_cents = 0;
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  std::string opened_at;
  std::optional<std::string> sent_to_kitchen_at;
  std::optional<std::string> ready_at;
  std::optional<std::string> served_at;
  std::optional<std::string> closed_at;
  std::optional<std::string> voided_at;
  std::optional<std::string> void_reason;
  std::optional<std::int64_t> legacy_sale_id;
  std::optional<std::int64_t> created_by;
  std::string updated_at;

  friend bool operator==(const RestaurantOrder&, const RestaurantOrder&) = default;
};
POS_RECORD(RestaurantOrder, "RestaurantOrder",
           field("id", &RestaurantOrder::id, required),
           field("public_id", &RestaurantOrder::public_id, required),
           field("table_id", &RestaurantOrder::table_id, optional),
           field("table_session_id", &RestaurantOrder::table_session_id, optional),
           field("server_id", &RestaurantOrder::server_id, optional),
           field("server_name_at_creation", &RestaurantOrder::server_name_at_creation, optional),
           field("guest_count", &RestaurantOrder::guest_count, required),
           field("order_type", &RestaurantOrder::order_type, required),
           field("service_status", &RestaurantOrder::service_status, required),
           field("payment_status", &RestaurantOrder::payment_status, required),
           field("currency", &RestaurantOrder::currency, required),
           field("subtotal_cents", &RestaurantOrder::subtotal_cents, required),
           field("discount_cents", &RestaurantOrder::discount_cents, required),
           field("tax_cents", &RestaurantOrder::tax_cents, required),
           field("service_charge_cents", &RestaurantOrder::service_charge_cents, required),
           field("tip_cents", &RestaurantOrder::tip_cents, required),
           field("total_cents", &RestaurantOrder::total_cents, required),
           field("paid_cents", &RestaurantOrder::paid_cents, required),
           field("balance_cents", &RestaurantOrder::balance_cents, required),
           field("opened_at", &RestaurantOrder::opened_at, required),
           field("sent_to_kitchen_at", &RestaurantOrder::sent_to_kitchen_at, optional),
           field("ready_at", &RestaurantOrder::ready_at, optional),
           field("served_at", &RestaurantOrder::served_at, optional),
           field("closed_at", &RestaurantOrder::closed_at, optional),
           field("voided_at", &RestaurantOrder::voided_at, optional),
           field("void_reason", &RestaurantOrder::void_reason, optional),
           field("legacy_sale_id", &RestaurantOrder::legacy_sale_id, optional),
           field("created_by", &RestaurantOrder::created_by, optional),
           field("updated_at", &RestaurantOrder::updated_at, required));

// One row of `restaurant_order_items` without `legacy_sale_item_id`.
// `product_id` is none when the product was deleted or an older copied sale
// line had none; it is then written as null rather than a made-up id.
// `quantity` is the stored REAL truncated toward zero (see the row reader).
struct RestaurantOrderItem {
  std::int64_t id = 0;
  std::int64_t order_id = 0;
  std::optional<std::int64_t> product_id;
  std::optional<std::string> barcode;
  std::string name;
  std::int32_t quantity = 0;
  std::int64_t unit_price_cents = 0;
  std::int64_t discount_cents = 0;
  std::int64_t tax_cents = 0;
  std::int64_t service_charge_cents = 0;
  std::int64_t total_cents = 0;
  std::optional<std::string> modifiers_json;
  std::int32_t course = 0;
  std::optional<std::string> station;
  std::string kitchen_status;
  std::optional<std::string> fired_at;
  std::optional<std::string> ready_at;
  std::optional<std::string> served_at;
  std::optional<std::string> voided_at;
  std::optional<std::string> void_reason;
  std::optional<std::string> comp_reason;
  std::optional<std::int64_t> comp_user_id;
  std::optional<std::int32_t> seat_number;
  std::string created_at;
  std::string updated_at;

  friend bool operator==(const RestaurantOrderItem&, const RestaurantOrderItem&) = default;
};
POS_RECORD(RestaurantOrderItem, "RestaurantOrderItem",
           field("id", &RestaurantOrderItem::id, required),
           field("order_id", &RestaurantOrderItem::order_id, required),
           field("product_id", &RestaurantOrderItem::product_id, optional),
           field("barcode", &RestaurantOrderItem::barcode, optional),
           field("name", &RestaurantOrderItem::name, required),
           field("quantity", &RestaurantOrderItem::quantity, required),
           field("unit_price_cents", &RestaurantOrderItem::unit_price_cents, required),
           field("discount_cents", &RestaurantOrderItem::discount_cents, required),
           field("tax_cents", &RestaurantOrderItem::tax_cents, required),
           field("service_charge_cents", &RestaurantOrderItem::service_charge_cents, required),
           field("total_cents", &RestaurantOrderItem::total_cents, required),
           field("modifiers_json", &RestaurantOrderItem::modifiers_json, optional),
           field("course", &RestaurantOrderItem::course, required),
           field("station", &RestaurantOrderItem::station, optional),
           field("kitchen_status", &RestaurantOrderItem::kitchen_status, required),
           field("fired_at", &RestaurantOrderItem::fired_at, optional),
           field("ready_at", &RestaurantOrderItem::ready_at, optional),
           field("served_at", &RestaurantOrderItem::served_at, optional),
           field("voided_at", &RestaurantOrderItem::voided_at, optional),
           field("void_reason", &RestaurantOrderItem::void_reason, optional),
           field("comp_reason", &RestaurantOrderItem::comp_reason, optional),
           field("comp_user_id", &RestaurantOrderItem::comp_user_id, optional),
           field("seat_number", &RestaurantOrderItem::seat_number, optional),
           field("created_at", &RestaurantOrderItem::created_at, required),
           field("updated_at", &RestaurantOrderItem::updated_at, required));

// One row of `restaurant_payments`: a payment, a reversal or a refund.
struct RestaurantPayment {
  std::int64_t id = 0;
  std::int64_t order_id = 0;
  std::string method;
  std::int64_t amount_cents = 0;
  std::int64_t tip_cents = 0;
  std::int64_t change_cents = 0;
  std::optional<std::int64_t> gift_card_id;
  std::optional<std::string> credit_customer_id;
  std::optional<std::int64_t> split_payment_id;
  std::string captured_at;
  std::optional<std::string> voided_at;
  std::optional<std::int64_t> reversal_of_payment_id;
  std::optional<std::int64_t> actor_user_id;
  std::optional<std::string> notes;

  friend bool operator==(const RestaurantPayment&, const RestaurantPayment&) = default;
};
POS_RECORD(RestaurantPayment, "RestaurantPayment",
           field("id", &RestaurantPayment::id, required),
           field("order_id", &RestaurantPayment::order_id, required),
           field("method", &RestaurantPayment::method, required),
           field("amount_cents", &RestaurantPayment::amount_cents, required),
           field("tip_cents", &RestaurantPayment::tip_cents, required),
           field("change_cents", &RestaurantPayment::change_cents, required),
           field("gift_card_id", &RestaurantPayment::gift_card_id, optional),
           field("credit_customer_id", &RestaurantPayment::credit_customer_id, optional),
           field("split_payment_id", &RestaurantPayment::split_payment_id, optional),
           field("captured_at", &RestaurantPayment::captured_at, required),
           field("voided_at", &RestaurantPayment::voided_at, optional),
           field("reversal_of_payment_id", &RestaurantPayment::reversal_of_payment_id, optional),
           field("actor_user_id", &RestaurantPayment::actor_user_id, optional),
           field("notes", &RestaurantPayment::notes, optional));

// One row of `restaurant_order_events`. The payload travels as the stored
// text, not as a nested object.
struct RestaurantOrderEvent {
  std::int64_t id = 0;
  std::int64_t order_id = 0;
  std::string event_type;
  std::string event_payload_json;
  std::optional<std::int64_t> actor_user_id;
  std::optional<std::string> actor_role;
  std::optional<std::string> actor_name_at_event;
  std::string created_at;

  friend bool operator==(const RestaurantOrderEvent&, const RestaurantOrderEvent&) = default;
};
POS_RECORD(RestaurantOrderEvent, "RestaurantOrderEvent",
           field("id", &RestaurantOrderEvent::id, required),
           field("order_id", &RestaurantOrderEvent::order_id, required),
           field("event_type", &RestaurantOrderEvent::event_type, required),
           field("event_payload_json", &RestaurantOrderEvent::event_payload_json, required),
           field("actor_user_id", &RestaurantOrderEvent::actor_user_id, optional),
           field("actor_role", &RestaurantOrderEvent::actor_role, optional),
           field("actor_name_at_event", &RestaurantOrderEvent::actor_name_at_event, optional),
           field("created_at", &RestaurantOrderEvent::created_at, required));

// ---- Vocabularies -------------------------------------------------------------

enum class ServiceStatus { New, SentToKitchen, Preparing, Ready, Served, Closed };

// The stored text of a service status.
std::string_view service_status_text(ServiceStatus status);
// Exact byte match with one of the six texts; anything else (another case,
// blanks around it, empty) is none.
std::optional<ServiceStatus> parse_service_status(std::string_view text);

// Order types, payment statuses and item kitchen statuses as stored.
bool is_order_type(std::string_view text);
bool is_payment_status(std::string_view text);
bool is_item_kitchen_status(std::string_view text);

// The currency of an order opened without one (the column's default).
inline constexpr std::string_view kDefaultCurrency = "MAD";

}  // namespace pos::restaurant
