// The tax snapshot frozen with a sale.
#pragma once

#include "json/json.hpp"

namespace pos::checkout {

// PLACEHOLDER: the tax stages fill in the record's fields and declaration.
struct SaleTaxSnapshot {
  friend bool operator==(const SaleTaxSnapshot&, const SaleTaxSnapshot&) = default;
};

}  // namespace pos::checkout
