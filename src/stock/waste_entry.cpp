#include "stock/waste_entry.hpp"

#include "db/value_helpers.hpp"

namespace pos::stock {
namespace {

std::optional<std::string> text_of(const json::Value& entry, std::string_view key) {
  const json::Value* value = entry.get(key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->as_string();
}

std::optional<double> number_of(const json::Value& entry, std::string_view key) {
  const json::Value* value = entry.get(key);
  return value == nullptr ? std::nullopt : value->get_f64();
}

std::optional<std::int64_t> integer_of(const json::Value& entry, std::string_view key) {
  const json::Value* value = entry.get(key);
  return value == nullptr ? std::nullopt : value->get_i64();
}

}  // namespace

WasteEntryInput read_waste_entry(const json::Value& entry) {
  WasteEntryInput input;
  input.product_barcode = text_of(entry, "product_barcode").value_or("");
  input.product_name = text_of(entry, "product_name").value_or("");
  input.category = text_of(entry, "category");
  input.quantity = number_of(entry, "quantity").value_or(0);
  input.unit_cost_cents = db::amount_to_cents(number_of(entry, "unit_cost").value_or(0));
  input.total_cost_cents =
      db::round_half_away_saturating(static_cast<double>(input.unit_cost_cents) * input.quantity);
  input.reason = text_of(entry, "reason").value_or("other");
  input.notes = text_of(entry, "notes");
  if (const auto batch = integer_of(entry, "batch_internal_id"); batch && *batch > 0) input.batch_internal_id = batch;
  input.recorded_by = integer_of(entry, "recorded_by_id");
  input.photo_path = text_of(entry, "photo_path");
  const auto recovered = db::amount_to_cents(number_of(entry, "recovered_value").value_or(0));
  input.recovered_value_cents = recovered > 0 ? recovered : 0;
  if (auto zone = text_of(entry, "storage_zone_id"); zone && !zone->empty()) input.storage_zone_id = std::move(zone);
  return input;
}

}  // namespace pos::stock
