// The product master's record: one `products` row in the fixed order of its
// fifty fields, which is also the order of its JSON keys and of its array
// form. Prices travel as currency amounts; the table keeps them also in
// cents (see product_row.hpp for the read and write forms).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::catalog {

inline constexpr const char* kDefaultProductType = "physical";

struct Product {
  std::optional<std::int64_t> id;
  std::string barcode;
  std::string name;
  double price = 0.0;
  std::optional<double> cost_price;
  std::int32_t stock_quantity = 0;
  std::string category;
  std::int32_t min_stock = 0;
  std::optional<std::string> image_url;
  std::optional<std::int64_t> supplier_id;
  std::optional<std::string> description;
  std::optional<std::string> unit;
  std::optional<std::string> brand;
  std::optional<std::int32_t> warranty_months;
  std::optional<std::string> condition;
  std::optional<std::int32_t> prep_time;
  std::optional<std::int32_t> calories;
  std::optional<std::string> allergens;
  std::optional<std::string> dietary_tags;
  std::optional<std::string> weight_config_json;
  std::optional<std::string> expiry_date;
  std::optional<std::string> batch_id;
  std::optional<std::string> plu;
  std::optional<std::int32_t> sold_by_weight;
  std::optional<std::int64_t> tax_rate_id;
  std::optional<std::int32_t> pack_size;
  std::optional<std::int32_t> case_quantity;
  std::optional<double> case_price;
  std::optional<double> bottle_deposit;
  std::optional<std::string> season;
  std::optional<std::string> gender;
  std::optional<std::string> style;
  std::optional<std::string> fit;
  std::optional<std::string> fabric;
  std::optional<std::string> collection;
  std::optional<std::string> care_instructions;
  std::optional<std::string> age_category;
  std::optional<std::int64_t> wholesale_price_cents;
  std::optional<std::string> dosage;
  std::optional<std::int32_t> requires_prescription;
  std::optional<std::int32_t> is_controlled;
  std::optional<std::string> dci_code;
  std::optional<std::string> dci_name;
  std::optional<std::string> therapeutic_class;
  std::optional<std::string> dosage_form;
  std::optional<double> dosage_value;
  std::optional<std::string> dosage_unit;
  std::string product_type = kDefaultProductType;
  std::optional<std::int32_t> requires_serial;
  // 1 when a live phone registration names the barcode; worked out on every
  // read, never stored.
  std::optional<std::int32_t> phone_linked;

  friend bool operator==(const Product&, const Product&) = default;
};

inline std::string default_product_type() { return kDefaultProductType; }

// In the array form the first 47 elements are required; the last three may be
// left off (product type "physical", no serial flag, no phone link).
POS_RECORD(Product, "Product",
           field("id", &Product::id, optional),
           field("barcode", &Product::barcode, required),
           field("name", &Product::name, required),
           field("price", &Product::price, required),
           field("cost_price", &Product::cost_price, optional),
           field("stock_quantity", &Product::stock_quantity, required),
           field("category", &Product::category, required),
           field("min_stock", &Product::min_stock, required),
           field("image_url", &Product::image_url, optional),
           field("supplier_id", &Product::supplier_id, optional),
           field("description", &Product::description, optional),
           field("unit", &Product::unit, optional),
           field("brand", &Product::brand, optional),
           field("warranty_months", &Product::warranty_months, optional),
           field("condition", &Product::condition, optional),
           field("prep_time", &Product::prep_time, optional),
           field("calories", &Product::calories, optional),
           field("allergens", &Product::allergens, optional),
           field("dietary_tags", &Product::dietary_tags, optional),
           field("weight_config_json", &Product::weight_config_json, optional),
           field("expiry_date", &Product::expiry_date, optional),
           field("batch_id", &Product::batch_id, optional),
           field("plu", &Product::plu, optional),
           field("sold_by_weight", &Product::sold_by_weight, optional),
           field("tax_rate_id", &Product::tax_rate_id, optional),
           field("pack_size", &Product::pack_size, optional),
           field("case_quantity", &Product::case_quantity, optional),
           field("case_price", &Product::case_price, optional),
           field("bottle_deposit", &Product::bottle_deposit, optional),
           field("season", &Product::season, optional),
           field("gender", &Product::gender, optional),
           field("style", &Product::style, optional),
           field("fit", &Product::fit, optional),
           field("fabric", &Product::fabric, optional),
           field("collection", &Product::collection, optional),
           field("care_instructions", &Product::care_instructions, optional),
           field("age_category", &Product::age_category, optional),
           field("wholesale_price_cents", &Product::wholesale_price_cents, optional),
           field("dosage", &Product::dosage, optional),
           field("requires_prescription", &Product::requires_prescription, optional),
           field("is_controlled", &Product::is_controlled, optional),
           field("dci_code", &Product::dci_code, optional),
           field("dci_name", &Product::dci_name, optional),
           field("therapeutic_class", &Product::therapeutic_class, optional),
           field("dosage_form", &Product::dosage_form, optional),
           field("dosage_value", &Product::dosage_value, optional),
           field("dosage_unit", &Product::dosage_unit, optional),
           field("product_type", &Product::product_type, defaulted_by(default_product_type)),
           field("requires_serial", &Product::requires_serial, default_value),
           field("phone_linked", &Product::phone_linked, default_value));

// A product, or null when there is none; a list as a JSON array.
std::string write_product_json(const std::optional<Product>& product);
std::string write_product_list_json(const std::vector<Product>& products);

}  // namespace pos::catalog
