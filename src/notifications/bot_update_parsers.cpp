#include "notifications/bot_update_parsers.hpp"

#include "notifications/bot_update_numbers.hpp"

namespace pos::notifications {
namespace {

// The fields after `prefix`, or none when the data has another prefix or
// fewer than `count` fields.
std::optional<std::vector<std::string_view>> fields_after(std::string_view data, std::string_view prefix,
                                                          std::size_t count) {
  if (!data.starts_with(prefix)) return std::nullopt;
  auto fields = split_fields(data.substr(prefix.size()));
  if (fields.size() < count) return std::nullopt;
  return fields;
}

}  // namespace

std::int64_t data_id_after(std::string_view data, std::string_view prefix) {
  if (!data.starts_with(prefix)) return 0;
  return read_signed64(data.substr(prefix.size())).value_or(0);
}

std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const auto colon = text.find(':');
    fields.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return fields;
    text.remove_prefix(colon + 1);
  }
}

std::optional<PhonesData> parse_phones_data(std::string_view data) {
  const auto fields = fields_after(data, "phones:", 2);
  if (!fields) return std::nullopt;
  const auto page = read_unsigned64((*fields)[1]);
  if (!page) return std::nullopt;
  return PhonesData{phone_list_filter_from_key((*fields)[0]), *page};
}

std::optional<SalesData> parse_sales_data(std::string_view data) {
  const auto fields = fields_after(data, "sales:", 3);
  if (!fields) return std::nullopt;
  const auto days = read_signed32((*fields)[0]);
  const auto page = read_unsigned64((*fields)[2]);
  if (!days || (*fields)[1].empty() || !page) return std::nullopt;
  return SalesData{*days, (*fields)[1].front(), *page};
}

std::optional<InventoryData> parse_inv_data(std::string_view data) {
  const auto fields = fields_after(data, "inv:", 2);
  if (!fields) return std::nullopt;
  const auto kind = inventory_list_kind_from_key((*fields)[0]);
  const auto page = read_unsigned64((*fields)[1]);
  if (!kind || !page) return std::nullopt;
  return InventoryData{*kind, *page};
}

std::optional<TopData> parse_top_data(std::string_view data) {
  const auto fields = fields_after(data, "top:", 2);
  if (!fields) return std::nullopt;
  const auto days = read_signed32((*fields)[0]);
  const auto page = read_unsigned64((*fields)[1]);
  if (!days || !page) return std::nullopt;
  return TopData{*days, *page};
}

std::optional<RepairsData> parse_rep_data(std::string_view data) {
  const auto fields = fields_after(data, "rep:", 2);
  if (!fields) return std::nullopt;
  const auto kind = repair_list_kind_from_key((*fields)[0]);
  const auto page = read_unsigned64((*fields)[1]);
  if (!kind || !page) return std::nullopt;
  return RepairsData{*kind, *page};
}

}  // namespace pos::notifications
