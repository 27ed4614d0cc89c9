// A rental contract as the window sends it: the stored record's fields, with
// only the item, the dates, the status and the two prices required.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "checkout/rental_contract_row.hpp"
#include "json/record.hpp"

namespace pos::rentals {

struct RentalContractInput {
  std::optional<std::int64_t> id;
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
  std::string deposit_hold_type = "cash";
  std::optional<std::string> deposit_hold_notes;
  std::optional<std::string> image_url;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};

inline std::string cash_hold_type() { return "cash"; }

POS_RECORD(RentalContractInput, "RentalContract",
           field("id", &RentalContractInput::id, optional),
           field("customer_id", &RentalContractInput::customer_id, optional),
           field("product_barcode", &RentalContractInput::product_barcode, required),
           field("variant_id", &RentalContractInput::variant_id, optional),
           field("size_label", &RentalContractInput::size_label, optional),
           field("deposit_amount_cents", &RentalContractInput::deposit_amount_cents, required),
           field("rental_price_cents", &RentalContractInput::rental_price_cents, required),
           field("rented_at", &RentalContractInput::rented_at, required),
           field("due_at", &RentalContractInput::due_at, required),
           field("returned_at", &RentalContractInput::returned_at, optional),
           field("late_fee_cents", &RentalContractInput::late_fee_cents, optional),
           field("id_hold_type", &RentalContractInput::id_hold_type, optional),
           field("id_hold_number", &RentalContractInput::id_hold_number, optional),
           field("condition_out_notes", &RentalContractInput::condition_out_notes, optional),
           field("condition_in_notes", &RentalContractInput::condition_in_notes, optional),
           field("alteration_notes", &RentalContractInput::alteration_notes, optional),
           field("status", &RentalContractInput::status, required),
           field("damage_deduction_cents", &RentalContractInput::damage_deduction_cents, default_value),
           field("refund_cents", &RentalContractInput::refund_cents, default_value),
           field("balance_due_cents", &RentalContractInput::balance_due_cents, default_value),
           field("amount_collected_cents", &RentalContractInput::amount_collected_cents, default_value),
           field("payment_method", &RentalContractInput::payment_method, optional),
           field("checkout_sale_id", &RentalContractInput::checkout_sale_id, optional),
           field("deposit_hold_type", &RentalContractInput::deposit_hold_type, defaulted_by(cash_hold_type)),
           field("deposit_hold_notes", &RentalContractInput::deposit_hold_notes, optional),
           field("image_url", &RentalContractInput::image_url, optional),
           field("created_at", &RentalContractInput::created_at, optional),
           field("updated_at", &RentalContractInput::updated_at, optional));

}  // namespace pos::rentals
