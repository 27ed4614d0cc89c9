// The handsets a sale sells, named by their IMEIs' digits.
#pragma once

#include <set>
#include <span>
#include <string>

#include "json/value.hpp"

namespace pos::checkout {

// Each item object's "imei" text reduced to its digits, once each. Items
// without a text "imei", or with no digit in it, add nothing.
std::set<std::string> sale_phone_imeis(std::span<const json::Value> items);

}  // namespace pos::checkout
