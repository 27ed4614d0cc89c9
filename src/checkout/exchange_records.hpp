// The two kinds of line an exchange carries: units of an earlier sale's line
// given back, and goods taken in their place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::checkout {

struct ExchangeItemToReturn {
  std::int64_t sale_item_id = 0;
  std::int32_t quantity = 0;

  friend bool operator==(const ExchangeItemToReturn&, const ExchangeItemToReturn&) = default;
};
POS_RECORD(ExchangeItemToReturn, "ExchangeItemToReturn",
           field("sale_item_id", &ExchangeItemToReturn::sale_item_id, required),
           field("quantity", &ExchangeItemToReturn::quantity, required));

struct ExchangeNewItem {
  std::int64_t product_id = 0;
  std::string barcode;
  std::string product_name;
  std::int32_t quantity = 0;
  double unit_price = 0.0;
  double subtotal = 0.0;
  std::optional<std::int64_t> variant_id;
  std::optional<std::string> imei;
  std::optional<std::string> serial_number;
  std::optional<std::int32_t> warranty_months;
  std::optional<std::string> condition_snapshot;

  friend bool operator==(const ExchangeNewItem&, const ExchangeNewItem&) = default;
};
// The array form needs all eleven elements, null where a value is missing.
POS_RECORD(ExchangeNewItem, "ExchangeNewItem",
           field("product_id", &ExchangeNewItem::product_id, required),
           field("barcode", &ExchangeNewItem::barcode, required),
           field("product_name", &ExchangeNewItem::product_name, required),
           field("quantity", &ExchangeNewItem::quantity, required),
           field("unit_price", &ExchangeNewItem::unit_price, required),
           field("subtotal", &ExchangeNewItem::subtotal, required),
           field("variant_id", &ExchangeNewItem::variant_id, optional),
           field("imei", &ExchangeNewItem::imei, optional),
           field("serial_number", &ExchangeNewItem::serial_number, optional),
           field("warranty_months", &ExchangeNewItem::warranty_months, optional),
           field("condition_snapshot", &ExchangeNewItem::condition_snapshot, optional));

}  // namespace pos::checkout
