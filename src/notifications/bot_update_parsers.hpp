// The data of the bot's buttons: the id after a prefix, and the five field
// forms ("phones:", "sales:", "inv:", "top:", "rep:"). A field form that does
// not hold its fields does not match, and the press falls through to the main
// menu.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notifications/report_inventory.hpp"
#include "notifications/report_phone_list.hpp"
#include "notifications/report_repairs.hpp"

namespace pos::notifications {

// The rest of the data after `prefix` as a signed 64-bit id; 0 when it is
// missing, empty, not a number or out of range.
std::int64_t data_id_after(std::string_view data, std::string_view prefix);

// The text cut at every ":" (empty pieces kept).
std::vector<std::string_view> split_fields(std::string_view text);

struct PhonesData {
  PhoneListFilter filter = PhoneListFilter::All;
  std::uint64_t page = 0;
};
struct SalesData {
  std::int32_t days = 0;
  char mode = 'a';
  std::uint64_t page = 0;
};
struct InventoryData {
  InventoryListKind kind = InventoryListKind::Low;
  std::uint64_t page = 0;
};
struct TopData {
  std::int32_t days = 0;
  std::uint64_t page = 0;
};
struct RepairsData {
  RepairListKind kind = RepairListKind::Open;
  std::uint64_t page = 0;
};

std::optional<PhonesData> parse_phones_data(std::string_view data);
std::optional<SalesData> parse_sales_data(std::string_view data);
std::optional<InventoryData> parse_inv_data(std::string_view data);
std::optional<TopData> parse_top_data(std::string_view data);
std::optional<RepairsData> parse_rep_data(std::string_view data);

}  // namespace pos::notifications
