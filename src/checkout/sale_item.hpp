// One line of a sale as the checkout screen sends it and as the history keeps
// it: the product, price and quantity, and the optional details that phone,
// variant, pharmacy and insurance sales add.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::checkout {

struct SaleItem {
  std::optional<std::int64_t> id;
  std::int64_t sale_id = 0;
  std::int64_t product_id = 0;
  std::string barcode;
  std::string product_name;
  std::int32_t quantity = 0;
  double unit_price = 0.0;
  double subtotal = 0.0;
  std::optional<std::string> imei;
  std::optional<std::string> serial_number;
  std::optional<std::int32_t> warranty_months;
  std::optional<std::string> condition_snapshot;
  std::optional<std::int64_t> phone_registration_id;
  std::optional<std::vector<std::string>> serials;
  std::optional<std::int64_t> variant_id;
  std::optional<std::string> variant_size;
  std::optional<std::string> variant_color;
  std::optional<std::string> batch_id;
  std::optional<std::string> dispensed_by;
  std::optional<std::string> device_status;
  std::optional<std::int64_t> mutuelle_coverage_percent;

  friend bool operator==(const SaleItem&, const SaleItem&) = default;
};

// In the array form the first eight elements are required; the thirteen
// after `subtotal` may be left off the end.
POS_RECORD(SaleItem, "SaleItem",
           field("id", &SaleItem::id, optional),
           field("sale_id", &SaleItem::sale_id, required),
           field("product_id", &SaleItem::product_id, required),
           field("barcode", &SaleItem::barcode, required),
           field("product_name", &SaleItem::product_name, required),
           field("quantity", &SaleItem::quantity, required),
           field("unit_price", &SaleItem::unit_price, required),
           field("subtotal", &SaleItem::subtotal, required),
           field("imei", &SaleItem::imei, default_value),
           field("serial_number", &SaleItem::serial_number, default_value),
           field("warranty_months", &SaleItem::warranty_months, default_value),
           field("condition_snapshot", &SaleItem::condition_snapshot, default_value),
           field("phone_registration_id", &SaleItem::phone_registration_id, default_value),
           field("serials", &SaleItem::serials, default_value),
           field("variant_id", &SaleItem::variant_id, default_value),
           field("variant_size", &SaleItem::variant_size, default_value),
           field("variant_color", &SaleItem::variant_color, default_value),
           field("batch_id", &SaleItem::batch_id, default_value),
           field("dispensed_by", &SaleItem::dispensed_by, default_value),
           field("device_status", &SaleItem::device_status, default_value),
           field("mutuelle_coverage_percent", &SaleItem::mutuelle_coverage_percent, default_value));

}  // namespace pos::checkout
