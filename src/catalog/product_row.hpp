// The read and write forms of a `products` row.
//
// Reads take both prices from their cents columns, falling back to the older
// real column when the cents column was never filled (a row written before
// the cents columns existed): the CASE expressions below. Writes keep both
// columns in step through the one cents rule (db::amount_to_cents).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "catalog/product_record.hpp"
#include "db/statement.hpp"

namespace pos::catalog {

// The price in cents as reads see it, by the money rule of the schema.
#define POS_PRODUCT_PRICE_CENTS_SQL \
  "CASE WHEN price_cents != 0 OR price = 0 THEN price_cents ELSE CAST(ROUND(price * 100) AS INTEGER) END"
#define POS_PRODUCT_COST_CENTS_SQL                                                    \
  "CASE WHEN cost_price_cents IS NOT NULL OR cost_price IS NULL THEN cost_price_cents " \
  "ELSE CAST(ROUND(cost_price * 100) AS INTEGER) END"

// The cost in cents a sale line freezes: 0 for a product without cost or one
// that no longer exists. ?2 is the product id.
#define POS_FROZEN_LINE_COST_CENTS_SQL "COALESCE((SELECT " POS_PRODUCT_COST_CENTS_SQL " FROM products WHERE id = ?2), 0)"

// "SELECT <the fifty columns> " — follow it with "FROM products WHERE ...".
// The columns are unqualified; the phone-link test names `products.barcode`.
#define POS_PRODUCT_SELECT_SQL                                                                       \
  "SELECT id, barcode, name, " POS_PRODUCT_PRICE_CENTS_SQL ", " POS_PRODUCT_COST_CENTS_SQL             \
  ", stock_quantity, category, min_stock, image_url, supplier_id, description, unit, brand, "       \
  "warranty_months, condition, prep_time, calories, allergens, dietary_tags, weight_config_json, "   \
  "expiry_date, batch_id, plu, sold_by_weight, tax_rate_id, pack_size, case_quantity, case_price, "  \
  "bottle_deposit, season, gender, style, fit, fabric, collection, care_instructions, age_category, " \
  "wholesale_price_cents, dosage, requires_prescription, is_controlled, dci_code, dci_name, "         \
  "therapeutic_class, dosage_form, dosage_value, dosage_unit, product_type, requires_serial, "        \
  "EXISTS(SELECT 1 FROM phone_registrations pr WHERE pr.product_barcode = products.barcode "         \
  "AND pr.deleted_at IS NULL) "

inline constexpr std::string_view kProductSelectSql = POS_PRODUCT_SELECT_SQL;

// One row of the fifty-column select as a Product. Strict: a NULL in a
// required column, a real in an integer column or a 32-bit overflow fails
// the row (and with it the whole read) with the database's conversion error.
Result<Product> read_product_list_row(const db::Row& row);

}  // namespace pos::catalog
