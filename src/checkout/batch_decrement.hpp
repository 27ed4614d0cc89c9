// Batches to take sold units from, as the checkout screen sends them.
#pragma once

#include <cstdint>
#include <string>

#include "json/json.hpp"

namespace pos::checkout {

// PLACEHOLDER: the stock stages fill in the record's fields and declaration.
struct BatchDecrement {
  friend bool operator==(const BatchDecrement&, const BatchDecrement&) = default;
};

}  // namespace pos::checkout
