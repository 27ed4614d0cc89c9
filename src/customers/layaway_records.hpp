// Layaways: goods set aside for a customer who pays for them over time. The
// records as they travel to and from the user interface; money in cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::customers {

// A new layaway as the page submits it. `items_json` travels as text and is
// stored exactly as received ("[]" when empty).
struct LayawayInput {
  std::string customer_name;
  std::string customer_phone;
  std::optional<std::string> customer_id_number;
  std::string items_json;
  std::int64_t total_cents = 0;
  std::int64_t deposit_cents = 0;
  std::optional<std::string> due_date;
  std::optional<std::string> notes;
  // Replaced by the signed-in user before the layaway is stored.
  std::optional<std::int64_t> created_by;
};
POS_RECORD(LayawayInput, "LayawayInput",
           field("customer_name", &LayawayInput::customer_name, required),
           field("customer_phone", &LayawayInput::customer_phone, default_value),
           field("customer_id_number", &LayawayInput::customer_id_number, default_value),
           field("items_json", &LayawayInput::items_json, default_value),
           field("total_cents", &LayawayInput::total_cents, required),
           field("deposit_cents", &LayawayInput::deposit_cents, defaulted(std::int64_t{0})),
           field("due_date", &LayawayInput::due_date, default_value),
           field("notes", &LayawayInput::notes, default_value),
           field("created_by", &LayawayInput::created_by, default_value));

// One goods line of `items_json`. The page writes further keys ("product_id",
// "label", "qty", "unit_price") which are skipped. Creation, completion and
// cancellation all read the lines with this one record, so a text that
// reserves nothing can never release anything either.
struct LayawayItem {
  std::string barcode;
  std::int32_t quantity = 0;
  std::optional<std::int64_t> product_id;  // accepted, not used

  friend bool operator==(const LayawayItem&, const LayawayItem&) = default;
};
POS_RECORD(LayawayItem, "LayawayItem",
           field("barcode", &LayawayItem::barcode, required),
           field("quantity", &LayawayItem::quantity, required),
           field("_product_id", &LayawayItem::product_id, default_value));

// One row of `layaway_orders`, keys in column order, none written as null.
struct LayawayRecord {
  std::optional<std::int64_t> id;
  std::int64_t ticket_number = 0;
  std::string customer_name;
  std::string customer_phone;
  std::optional<std::string> customer_id_number;
  std::string items_json;
  std::int64_t total_cents = 0;
  std::int64_t deposit_cents = 0;
  std::int64_t paid_cents = 0;
  std::int64_t balance_cents = 0;
  std::string status;
  std::optional<std::string> due_date;
  std::optional<std::string> notes;
  std::int64_t cancellation_fee_cents = 0;
  std::optional<std::int64_t> finalized_sale_id;
  std::optional<std::int64_t> created_by;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<std::string> completed_at;
  std::optional<std::string> cancelled_at;
};
POS_RECORD(LayawayRecord, "LayawayRecord",
           field("id", &LayawayRecord::id, optional),
           field("ticket_number", &LayawayRecord::ticket_number, required),
           field("customer_name", &LayawayRecord::customer_name, required),
           field("customer_phone", &LayawayRecord::customer_phone, required),
           field("customer_id_number", &LayawayRecord::customer_id_number, optional),
           field("items_json", &LayawayRecord::items_json, required),
           field("total_cents", &LayawayRecord::total_cents, required),
           field("deposit_cents", &LayawayRecord::deposit_cents, required),
           field("paid_cents", &LayawayRecord::paid_cents, required),
           field("balance_cents", &LayawayRecord::balance_cents, required),
           field("status", &LayawayRecord::status, required),
           field("due_date", &LayawayRecord::due_date, optional),
           field("notes", &LayawayRecord::notes, optional),
           field("cancellation_fee_cents", &LayawayRecord::cancellation_fee_cents, required),
           field("finalized_sale_id", &LayawayRecord::finalized_sale_id, optional),
           field("created_by", &LayawayRecord::created_by, optional),
           field("created_at", &LayawayRecord::created_at, optional),
           field("updated_at", &LayawayRecord::updated_at, optional),
           field("completed_at", &LayawayRecord::completed_at, optional),
           field("cancelled_at", &LayawayRecord::cancelled_at, optional));

// One row of `layaway_payments`; the deposit is the row with reference "deposit".
struct LayawayPayment {
  std::optional<std::int64_t> id;
  std::int64_t layaway_id = 0;
  std::int64_t amount_cents = 0;
  std::string method;
  std::optional<std::string> reference;
  std::optional<std::int64_t> cashier_id;
  std::optional<std::string> created_at;
};
POS_RECORD(LayawayPayment, "LayawayPayment",
           field("id", &LayawayPayment::id, optional),
           field("layaway_id", &LayawayPayment::layaway_id, required),
           field("amount_cents", &LayawayPayment::amount_cents, required),
           field("method", &LayawayPayment::method, required),
           field("reference", &LayawayPayment::reference, optional),
           field("cashier_id", &LayawayPayment::cashier_id, optional),
           field("created_at", &LayawayPayment::created_at, optional));

}  // namespace pos::customers
