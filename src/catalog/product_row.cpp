#include "catalog/product_row.hpp"

#include "db/row_reading.hpp"

namespace pos::catalog {

std::string write_product_json(const std::optional<Product>& product) {
  if (!product) return "null";
  return json::to_text(*product);
}

std::string write_product_list_json(const std::vector<Product>& products) { return json::to_text(products); }

Result<Product> read_product_list_row(const db::Row& row) {
  Product p;
  int i = 0;
  p.id = TRY(row.get_int64(i++));
  p.barcode = TRY(row.get_text(i++));
  p.name = TRY(row.get_text(i++));
  p.price = db::cents_to_amount(TRY(row.get_int64(i++)));
  if (auto cost = TRY(row.get_optional_int64(i++))) p.cost_price = db::cents_to_amount(*cost);
  p.stock_quantity = TRY(row.get_int32(i++));
  p.category = TRY(row.get_text(i++));
  p.min_stock = TRY(row.get_int32(i++));
  p.image_url = TRY(row.get_optional_text(i++));
  p.supplier_id = TRY(row.get_optional_int64(i++));
  p.description = TRY(row.get_optional_text(i++));
  p.unit = TRY(row.get_optional_text(i++));
  p.brand = TRY(row.get_optional_text(i++));
  p.warranty_months = TRY(row.get_optional_int32(i++));
  p.condition = TRY(row.get_optional_text(i++));
  p.prep_time = TRY(row.get_optional_int32(i++));
  p.calories = TRY(row.get_optional_int32(i++));
  p.allergens = TRY(row.get_optional_text(i++));
  p.dietary_tags = TRY(row.get_optional_text(i++));
  p.weight_config_json = TRY(row.get_optional_text(i++));
  p.expiry_date = TRY(row.get_optional_text(i++));
  p.batch_id = TRY(row.get_optional_text(i++));
  p.plu = TRY(row.get_optional_text(i++));
  p.sold_by_weight = TRY(row.get_optional_int32(i++));
  p.tax_rate_id = TRY(row.get_optional_int64(i++));
  p.pack_size = TRY(row.get_optional_int32(i++));
  p.case_quantity = TRY(row.get_optional_int32(i++));
  p.case_price = TRY(row.get_optional_double(i++));
  p.bottle_deposit = TRY(row.get_optional_double(i++));
  p.season = TRY(row.get_optional_text(i++));
  p.gender = TRY(row.get_optional_text(i++));
  p.style = TRY(row.get_optional_text(i++));
  p.fit = TRY(row.get_optional_text(i++));
  p.fabric = TRY(row.get_optional_text(i++));
  p.collection = TRY(row.get_optional_text(i++));
  p.care_instructions = TRY(row.get_optional_text(i++));
  p.age_category = TRY(row.get_optional_text(i++));
  p.wholesale_price_cents = TRY(row.get_optional_int64(i++));
  p.dosage = TRY(row.get_optional_text(i++));
  p.requires_prescription = TRY(row.get_optional_int32(i++));
  p.is_controlled = TRY(row.get_optional_int32(i++));
  p.dci_code = TRY(row.get_optional_text(i++));
  p.dci_name = TRY(row.get_optional_text(i++));
  p.therapeutic_class = TRY(row.get_optional_text(i++));
  p.dosage_form = TRY(row.get_optional_text(i++));
  p.dosage_value = TRY(row.get_optional_double(i++));
  p.dosage_unit = TRY(row.get_optional_text(i++));
  p.product_type = TRY(row.get_text(i++));
  p.requires_serial = TRY(row.get_optional_int32(i++));
  p.phone_linked = TRY(row.get_int32(i++));
  return p;
}

}  // namespace pos::catalog
