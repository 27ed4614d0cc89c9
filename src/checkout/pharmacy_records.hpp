// The pharmacy inputs of a sale: controlled-substance register entries and
// prescription refills.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"
#include "pharmacy/controlled_log_record.hpp"

namespace pos::checkout {

// One line of the controlled-substance register as the checkout screen
// sends it: the register's own record. The sale writes its own `sale_id` and
// `created_at` and ignores `id` and `deleted_at`; the reader still requires
// the two texts.
using pharmacy::ControlledSubstanceLog;

// One refill dispensed by the sale against a prescription (`prescriptions.id`).
// `batch_id` is carried but not used by the sale.
struct PrescriptionRefillEntry {
  std::int64_t prescription_id = 0;
  double quantity_dispensed = 0.0;
  std::optional<std::int64_t> batch_id;

  friend bool operator==(const PrescriptionRefillEntry&, const PrescriptionRefillEntry&) = default;
};
POS_RECORD(PrescriptionRefillEntry, "PrescriptionRefillEntry",
           field("prescription_id", &PrescriptionRefillEntry::prescription_id, required),
           field("quantity_dispensed", &PrescriptionRefillEntry::quantity_dispensed, required),
           field("batch_id", &PrescriptionRefillEntry::batch_id, optional));

}  // namespace pos::checkout
