// Texts shared by the tender rules: the normalised payment method, amounts in
// refusals, and the refusal itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/db_error.hpp"

namespace pos::checkout {

// White space (Unicode) trimmed at both ends, then the whole text lower-cased:
// the form methods are compared and stored in.
std::string normalize_payment_method(std::string_view method);

// Cents as currency units with two decimals: 1250 -> "12.50", -5 -> "-0.05".
std::string cents_text(std::int64_t cents);

// A refused tender or line amount, in the database layer's input-refusal form.
inline std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

}  // namespace pos::checkout
