// The pharmacy inputs of a sale: controlled-substance register entries and
// prescription refills.
#pragma once

#include "json/json.hpp"

namespace pos::checkout {

// PLACEHOLDERS: the pharmacy stages fill in the records' fields and declarations.
struct ControlledSubstanceLog {
  friend bool operator==(const ControlledSubstanceLog&, const ControlledSubstanceLog&) = default;
};
struct PrescriptionRefillEntry {
  friend bool operator==(const PrescriptionRefillEntry&, const PrescriptionRefillEntry&) = default;
};

}  // namespace pos::checkout
