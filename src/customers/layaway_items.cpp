#include "customers/layaway_items.hpp"

#include <algorithm>
#include <string>

#include "db/db_error.hpp"

namespace pos::customers {

Result<std::vector<LayawayItem>> read_layaway_items(std::string_view items_json) {
  if (items_json.empty()) return std::vector<LayawayItem>{};
  return json::from_text<std::vector<LayawayItem>>(items_json);
}

Result<std::vector<LayawayItem>> layaway_items_to_reserve(std::string_view items_json) {
  auto items = read_layaway_items(items_json);
  if (!items) {
    return std::unexpected(db::invalid_parameter_error("items_json is not a list of layaway items: " +
                                                       items.error().message));
  }
  for (const auto& item : *items) {
    if (item.quantity < 1) {
      return std::unexpected(db::invalid_parameter_error("layaway item quantity must be > 0 for '" + item.barcode +
                                                         "' (got " + std::to_string(item.quantity) + ")"));
    }
  }
  return items;
}

std::vector<LayawayItem> layaway_items_to_release(std::string_view stored_items_json) {
  auto items = read_layaway_items(stored_items_json).value_or(std::vector<LayawayItem>{});
  std::erase_if(items, [](const LayawayItem& item) { return item.quantity < 1; });
  return items;
}

}  // namespace pos::customers
