// Texts of the accountant's pipe-separated journal file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pos::commercial {

// Every "|", line feed and carriage return becomes a space (lengths kept),
// then white space is trimmed from both ends.
std::string clean_export_field(std::string_view text);

// Cents with a decimal comma: 123456 -> "1234,56", -250 -> "-2,50", 0 -> "0,00".
std::string export_amount(std::int64_t cents);

}  // namespace pos::commercial
