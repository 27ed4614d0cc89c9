// Health insurers (mutuelles) and the claims of the sales charged to them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::pharmacy {

// One row of `mutuelles`; `is_active` is 1 or 0, not a boolean.
struct Mutuelle {
  std::optional<std::int64_t> id;
  std::string name;
  std::string code;
  std::int32_t default_coverage_percent = 70;
  std::optional<std::string> contact_email;
  std::optional<std::string> contact_phone;
  std::int32_t is_active = 1;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  friend bool operator==(const Mutuelle&, const Mutuelle&) = default;
};
POS_RECORD(Mutuelle, "Mutuelle",
           field("id", &Mutuelle::id, optional),
           field("name", &Mutuelle::name, required),
           field("code", &Mutuelle::code, required),
           field("default_coverage_percent", &Mutuelle::default_coverage_percent, required),
           field("contact_email", &Mutuelle::contact_email, optional),
           field("contact_phone", &Mutuelle::contact_phone, optional),
           field("is_active", &Mutuelle::is_active, required),
           field("created_at", &Mutuelle::created_at, optional),
           field("updated_at", &Mutuelle::updated_at, optional));

// One claim: a sale charged in part to an insurer.
struct MutuelleClaimRow {
  std::int64_t sale_id = 0;
  std::string sale_date;  // the sale's `timestamp` as stored
  std::optional<std::string> rx_number;
  std::optional<std::string> patient_name;
  std::optional<std::string> patient_cin;
  std::string mutuelle_card;
  std::int64_t total_cents = 0;  // the sale's total
  std::int64_t coverage_cents = 0;
  std::int64_t copay_cents = 0;
  std::string claim_status;

  friend bool operator==(const MutuelleClaimRow&, const MutuelleClaimRow&) = default;
};
POS_RECORD(MutuelleClaimRow, "MutuelleClaimRow",
           field("sale_id", &MutuelleClaimRow::sale_id, required),
           field("sale_date", &MutuelleClaimRow::sale_date, required),
           field("rx_number", &MutuelleClaimRow::rx_number, optional),
           field("patient_name", &MutuelleClaimRow::patient_name, optional),
           field("patient_cin", &MutuelleClaimRow::patient_cin, optional),
           field("mutuelle_card", &MutuelleClaimRow::mutuelle_card, required),
           field("total_cents", &MutuelleClaimRow::total_cents, required),
           field("coverage_cents", &MutuelleClaimRow::coverage_cents, required),
           field("copay_cents", &MutuelleClaimRow::copay_cents, required),
           field("claim_status", &MutuelleClaimRow::claim_status, required));

// One sold item of a claim, as one line of the claims file.
struct MutuelleClaimCsvLine {
  std::string date;
  std::string patient_name;
  std::string patient_cin;
  std::string mutuelle_card;
  std::string product_name;
  std::int32_t quantity = 0;
  std::int64_t unit_price_cents = 0;
  std::int64_t coverage_percent = 0;
  std::int64_t covered_cents = 0;
  std::int64_t copay_cents = 0;
};

}  // namespace pos::pharmacy
