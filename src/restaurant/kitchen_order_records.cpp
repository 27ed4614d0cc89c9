#include "restaurant/kitchen_order_records.hpp"

namespace pos::restaurant {

std::string kitchen_items_json(const std::vector<std::pair<std::int64_t, std::int32_t>>& lines) {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += ',';
    out += '[';
    out += std::to_string(lines[i].first);
    out += ',';
    out += std::to_string(lines[i].second);
    out += ']';
  }
  out += ']';
  return out;
}

}  // namespace pos::restaurant
