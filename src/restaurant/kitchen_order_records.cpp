#include "restaurant/kitchen_order_records.hpp"

namespace pos::restaurant {

std::string kitchen_items_json(const std::vector<std::pair<std::int64_t, std::int32_t>>& lines) {
  return json::to_text(lines);
}

}  // namespace pos::restaurant
