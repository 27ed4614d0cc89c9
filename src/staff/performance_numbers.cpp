#include "staff/performance_numbers.hpp"

#include <charconv>
#include <cmath>

namespace pos::staff {

std::string shortest_number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buf[400];  // room for the longest fixed form of a double
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc{}) return "NaN";
  return std::string(buf, end);
}

}  // namespace pos::staff
