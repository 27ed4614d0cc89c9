#include "catalog/barcode_gtin.hpp"

#include <algorithm>

#include "db/value_helpers.hpp"

namespace pos::catalog {
namespace {

bool all_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The check digit of `digits` (which exclude it): weights 3, 1, 3, ... from
// the right, so the digit next to the check digit weighs 3.
char gs1_check_digit(std::string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * weight;
    weight = weight == 3 ? 1 : 3;
  }
  return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool is_in_store_number(std::string_view code) {
  switch (code.size()) {
    case 8: return code.front() == '2';
    case 12:
    case 13: return code.front() == '2' || code.starts_with("02") || code.starts_with("04");
    case 14: return is_in_store_number(code.substr(1));
    default: return true;
  }
}

}  // namespace

bool is_lookup_eligible_gtin(std::string_view text) {
  const auto code = db::trim_unicode(text);
  const auto n = code.size();
  if (n != 8 && n != 12 && n != 13 && n != 14) return false;
  if (!all_digits(code)) return false;
  if (gs1_check_digit(code.substr(0, n - 1)) != code.back()) return false;
  return !is_in_store_number(code);
}

std::vector<std::string> barcode_lookup_candidates(std::string_view code) {
  std::vector<std::string> forms{std::string(code)};
  const auto n = code.size();
  if (n == 12) {
    forms.push_back("0" + std::string(code));
  } else if (n == 13 && code.front() == '0') {
    forms.emplace_back(code.substr(1));
  } else if (n == 14 && code.front() == '0') {
    forms.emplace_back(code.substr(1));
    if (code[1] == '0') forms.emplace_back(code.substr(2));
  } else if (n == 14) {
    // The contents of a case: drop the packaging indicator and the check
    // digit, and give the twelve digits left their own check digit.
    const std::string twelve(code.substr(1, 12));
    const std::string ean13 = twelve + gs1_check_digit(twelve);
    if (ean13.front() == '0') forms.push_back(ean13.substr(1));
    forms.push_back(ean13);
  }
  forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
  return forms;
}

}  // namespace pos::catalog
