#include "checkout/sale_tax_line_store.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::checkout {

Result<std::vector<SaleTaxLine>> lookup_sale_tax_lines(db::Connection& connection,
                                                       const std::vector<SaleItem>& lines) {
  struct Facts {
    std::string barcode;
    std::optional<std::string> category;
    std::optional<std::int64_t> tax_rate_id;
  };
  std::vector<SaleTaxLine> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    auto facts = TRY(db::query_optional_row(
        connection,
        "SELECT barcode, category, tax_rate_id FROM products WHERE id = ?1 OR barcode = ?2 "
        "ORDER BY CASE WHEN id = ?1 THEN 0 ELSE 1 END LIMIT 1",
        {line.product_id, line.barcode}, [](const db::Row& row) -> Result<Facts> {
          return Facts{TRY(row.get_text(0)), TRY(row.get_optional_text(1)), TRY(row.get_optional_int64(2))};
        }));
    SaleTaxLine tax_line;
    if (facts) {
      tax_line.tax_rate_id = facts->tax_rate_id;
      tax_line.barcode = std::move(facts->barcode);
      tax_line.category = facts->category.value_or("");
    } else {
      tax_line.barcode = line.barcode;
    }
    tax_line.quantity = line.quantity;
    tax_line.unit_price_cents = db::amount_to_cents(line.unit_price);
    out.push_back(std::move(tax_line));
  }
  return out;
}

}  // namespace pos::checkout
