// One rental contract as the rental reads select it and the window receives
// it: every column under its own name, money in integer cents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::checkout {

struct RentalContract {
  std::int64_t id = 0;
  std::optional<std::string> customer_id;
  std::string product_barcode;
  std::optional<std::int64_t> variant_id;
  std::optional<std::string> size_label;
  std::int64_t deposit_amount_cents = 0;
  std::int64_t rental_price_cents = 0;
  std::string rented_at;
  std::string due_at;
  std::optional<std::string> returned_at;
  std::optional<std::int64_t> late_fee_cents;
  std::optional<std::string> id_hold_type;
  std::optional<std::string> id_hold_number;
  std::optional<std::string> condition_out_notes;
  std::optional<std::string> condition_in_notes;
  std::optional<std::string> alteration_notes;
  std::string status;
  std::int64_t damage_deduction_cents = 0;
  std::int64_t refund_cents = 0;
  std::int64_t balance_due_cents = 0;
  std::int64_t amount_collected_cents = 0;
  std::optional<std::string> payment_method;
  std::optional<std::int64_t> checkout_sale_id;
  std::string deposit_hold_type;
  std::optional<std::string> deposit_hold_notes;
  std::optional<std::string> image_url;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  friend bool operator==(const RentalContract&, const RentalContract&) = default;
};
POS_RECORD(RentalContract, "RentalContract",
           field("id", &RentalContract::id, required),
           field("customer_id", &RentalContract::customer_id, optional),
           field("product_barcode", &RentalContract::product_barcode, required),
           field("variant_id", &RentalContract::variant_id, optional),
           field("size_label", &RentalContract::size_label, optional),
           field("deposit_amount_cents", &RentalContract::deposit_amount_cents, required),
           field("rental_price_cents", &RentalContract::rental_price_cents, required),
           field("rented_at", &RentalContract::rented_at, required),
           field("due_at", &RentalContract::due_at, required),
           field("returned_at", &RentalContract::returned_at, optional),
           field("late_fee_cents", &RentalContract::late_fee_cents, optional),
           field("id_hold_type", &RentalContract::id_hold_type, optional),
           field("id_hold_number", &RentalContract::id_hold_number, optional),
           field("condition_out_notes", &RentalContract::condition_out_notes, optional),
           field("condition_in_notes", &RentalContract::condition_in_notes, optional),
           field("alteration_notes", &RentalContract::alteration_notes, optional),
           field("status", &RentalContract::status, required),
           field("damage_deduction_cents", &RentalContract::damage_deduction_cents, required),
           field("refund_cents", &RentalContract::refund_cents, required),
           field("balance_due_cents", &RentalContract::balance_due_cents, required),
           field("amount_collected_cents", &RentalContract::amount_collected_cents, required),
           field("payment_method", &RentalContract::payment_method, optional),
           field("checkout_sale_id", &RentalContract::checkout_sale_id, optional),
           field("deposit_hold_type", &RentalContract::deposit_hold_type, required),
           field("deposit_hold_notes", &RentalContract::deposit_hold_notes, optional),
           field("image_url", &RentalContract::image_url, optional),
           field("created_at", &RentalContract::created_at, optional),
           field("updated_at", &RentalContract::updated_at, optional));

// The select whose rows rental_contract_from_row reads; callers add their
// own conditions after it.
inline constexpr const char* kRentalContractSelect =
    "SELECT id, customer_id, product_barcode, variant_id, size_label, deposit_amount_cents, rental_price_cents, "
    "rented_at, due_at, returned_at, late_fee_cents, id_hold_type, id_hold_number, condition_out_notes, "
    "condition_in_notes, alteration_notes, status, damage_deduction_cents, refund_cents, balance_due_cents, "
    "amount_collected_cents, payment_method, checkout_sale_id, deposit_hold_type, deposit_hold_notes, image_url, "
    "created_at, updated_at FROM rental_contracts";

// Columns in order, each of its exact kind; the first that fails ends the read.
Result<RentalContract> rental_contract_from_row(const db::Row& row);

}  // namespace pos::checkout
