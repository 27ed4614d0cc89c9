// The payment ledger of restaurant orders (`restaurant_payments`): captures,
// reversals and refunds. Rows are only ever inserted; a correction is a
// further row with a negative amount. After every write the order's
// `paid_cents`, `balance_cents` and `payment_status` follow the ledger.
// Each write is one "BEGIN IMMEDIATE" transaction on a connection the caller
// holds; a failure rolls back every row, order change and event of it.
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

struct ApplyPaymentInput {
  std::int64_t order_id = 0;
  std::string method;
  std::int64_t amount_cents = 0;
  std::optional<std::int64_t> tip_cents;
  std::optional<std::int64_t> change_cents;
  std::optional<std::int64_t> gift_card_id;
  std::optional<std::int64_t> split_payment_id;
  std::optional<std::string> credit_customer_id;
  std::optional<std::string> notes;
};

// One line of a refund. The item and quantity are recorded, not checked.
struct RefundLine {
  std::int64_t item_id = 0;
  std::int32_t quantity = 0;
  std::int64_t refund_amount_cents = 0;

  friend bool operator==(const RefundLine&, const RefundLine&) = default;
};
POS_RECORD(RefundLine, "RefundLine",
           field("item_id", &RefundLine::item_id, required),
           field("quantity", &RefundLine::quantity, required),
           field("refund_amount_cents", &RefundLine::refund_amount_cents, required));

struct RefundOrderInput {
  std::int64_t order_id = 0;
  std::vector<RefundLine> refund_lines;
  std::string reason;
};

// Methods whose money lives in a stored balance (a gift card, a customer's
// credit). Such a tender needs proof of the balance that this ledger does not
// have, so it is refused rather than recorded as paid.
inline constexpr std::string_view kStoredValueMethodRefused = "stored_value_method_not_supported";

Result<RestaurantPayment> apply_payment(db::Connection& connection, const ActingUser& actor,
                                        const ApplyPaymentInput& input);
Result<RestaurantPayment> reverse_payment(db::Connection& connection, const ActingUser& actor,
                                          std::int64_t order_id, std::int64_t payment_id,
                                          const std::optional<std::string>& reason);
// The refund rows, one per line in line order.
Result<std::vector<RestaurantPayment>> refund_order(db::Connection& connection, const ActingUser& actor,
                                                    const RefundOrderInput& input);

// Every row of the order (voided ones too), by capture time then id; the
// database failure itself. No such order gives none.
Result<std::vector<RestaurantPayment>> list_payments(db::Connection& connection, std::int64_t order_id);
// One row, or "payment read failed: " + the failure's text.
Result<RestaurantPayment> get_payment(db::Connection& connection, std::int64_t payment_id);
// The live rows' sum, never below 0; "paid_cents recompute failed: " + text.
Result<std::int64_t> sum_paid_cents(db::Connection& connection, std::int64_t order_id);
// The id of a live reversal of the payment, or none.
Result<std::optional<std::int64_t>> find_active_reversal(db::Connection& connection, std::int64_t payment_id);

// The lock-taking forms; a lock failure is its own text.
Result<RestaurantPayment> db_restaurant_apply_payment(const db::Database& database, const ActingUser& actor,
                                                      const ApplyPaymentInput& input);
Result<RestaurantPayment> db_restaurant_reverse_payment(const db::Database& database, const ActingUser& actor,
                                                        std::int64_t order_id, std::int64_t payment_id,
                                                        const std::optional<std::string>& reason);
Result<std::vector<RestaurantPayment>> db_restaurant_refund_order(const db::Database& database,
                                                                  const ActingUser& actor,
                                                                  const RefundOrderInput& input);
Result<std::vector<RestaurantPayment>> db_restaurant_list_payments(const db::Database& database,
                                                                   std::int64_t order_id);

}  // namespace pos::restaurant
