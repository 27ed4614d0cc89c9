#include "education/report_range.hpp"

#include <charconv>

#include "education/write_frame.hpp"

namespace pos::education {

Result<void> check_report_range(std::string_view date_from, std::string_view date_to, std::string_view too_long) {
  const auto from = TRY(parse_date_field(date_from, "Report start date"));
  const auto to = TRY(parse_date_field(date_to, "Report end date"));
  if (to < from) return refuse("Report end date cannot precede start date");
  if ((to - from).count() >= 367) return refuse(too_long);
  return {};
}

std::optional<std::int64_t> parse_plain_integer(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // from_chars takes a "-" but no "+": hand it the digits with the minus only.
  const std::string_view parsed = text.front() == '-' ? text : digits;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
  if (error != std::errc() || end != parsed.data() + parsed.size()) return std::nullopt;
  return value;
}

}  // namespace pos::education
