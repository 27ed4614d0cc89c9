// Variants of a product (sizes, colours) and their sales ranking.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::catalog {

// A size or colour of a product with its own barcode, SKU, price adjustment
// and stock. It belongs to its product through the product's barcode.
struct ProductVariant {
  std::optional<std::int64_t> id;  // none for a variant not yet stored
  std::string product_barcode;
  std::string name;
  std::optional<std::string> sku;
  std::optional<std::string> barcode;
  double price_adjustment = 0.0;  // currency units added to the product's price
  std::int32_t stock_quantity = 0;
  bool is_active = true;
  std::optional<std::string> size;
  std::optional<std::string> color;
  std::optional<std::string> image_url;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;

  friend bool operator==(const ProductVariant&, const ProductVariant&) = default;
};
POS_RECORD(ProductVariant, "ProductVariant",
           field("id", &ProductVariant::id, optional),
           field("product_barcode", &ProductVariant::product_barcode, required),
           field("name", &ProductVariant::name, required),
           field("sku", &ProductVariant::sku, optional),
           field("barcode", &ProductVariant::barcode, optional),
           field("price_adjustment", &ProductVariant::price_adjustment, required),
           field("stock_quantity", &ProductVariant::stock_quantity, required),
           field("is_active", &ProductVariant::is_active, required),
           field("size", &ProductVariant::size, optional),
           field("color", &ProductVariant::color, optional),
           field("image_url", &ProductVariant::image_url, optional),
           field("created_at", &ProductVariant::created_at, optional),
           field("updated_at", &ProductVariant::updated_at, optional));

// One variant's sales over a period, with its stock now.
struct VariantSales {
  std::int64_t variant_id = 0;
  std::int64_t product_id = 0;
  std::string product_name;
  std::optional<std::string> size;
  std::optional<std::string> color;
  std::optional<std::string> variant_sku;
  std::int32_t qty_sold = 0;
  double revenue = 0.0;  // currency units
  std::optional<std::string> last_sold_at;
  std::int32_t current_stock = 0;

  friend bool operator==(const VariantSales&, const VariantSales&) = default;
};
POS_RECORD(VariantSales, "VariantSales",
           field("variant_id", &VariantSales::variant_id, required),
           field("product_id", &VariantSales::product_id, required),
           field("product_name", &VariantSales::product_name, required),
           field("size", &VariantSales::size, optional),
           field("color", &VariantSales::color, optional),
           field("variant_sku", &VariantSales::variant_sku, optional),
           field("qty_sold", &VariantSales::qty_sold, required),
           field("revenue", &VariantSales::revenue, required),
           field("last_sold_at", &VariantSales::last_sold_at, optional),
           field("current_stock", &VariantSales::current_stock, required));

}  // namespace pos::catalog
