#include "stock/inventory_export.hpp"

#include <array>
#include <vector>

#include "backup/export_path.hpp"
#include "base/saturating.hpp"
#include "backup/xlsx_workbook.hpp"
#include "catalog/product_store.hpp"
#include "db/value_helpers.hpp"

namespace pos::stock {
namespace {

using backup::xlsx_check;

// The money format is fixed for every shop, whatever its currency setting.
constexpr const char* kMoneyFormat = "#,##0.00 \"MAD\"";
constexpr double kColumnWidth = 15;
constexpr double kNameColumnWidth = 40;
constexpr lxw_col_t kNameColumn = 1;
constexpr std::array<const char*, 8> kHeadings = {"Barcode", "Name",  "Category",     "Stock",
                                                  "Price",   "Cost",  "Value (Sell)", "Value (Cost)"};

struct InventoryFormats {
  lxw_format* heading;
  lxw_format* stock;
  lxw_format* low_stock;
  lxw_format* money;
};

InventoryFormats add_formats(lxw_workbook* workbook) {
  InventoryFormats f{workbook_add_format(workbook), workbook_add_format(workbook), workbook_add_format(workbook),
                     workbook_add_format(workbook)};
  format_set_bold(f.heading);
  format_set_font_color(f.heading, 0xFFFFFF);
  format_set_pattern(f.heading, LXW_PATTERN_SOLID);
  format_set_bg_color(f.heading, 0x9BBB59);
  format_set_border(f.heading, LXW_BORDER_THIN);
  format_set_border(f.stock, LXW_BORDER_THIN);
  format_set_border(f.low_stock, LXW_BORDER_THIN);
  format_set_font_color(f.low_stock, LXW_COLOR_RED);
  format_set_num_format(f.money, kMoneyFormat);
  return f;
}

double money(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

Result<void> write_sheet(lxw_workbook* workbook, const std::vector<catalog::Product>& products) {
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Inventory");
  if (sheet == nullptr) return fail(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
  const InventoryFormats f = add_formats(workbook);
  for (lxw_col_t column = 0; column < kHeadings.size(); ++column) {
    TRY(xlsx_check(worksheet_write_string(sheet, 0, column, kHeadings[column], f.heading)));
    const double width = column == kNameColumn ? kNameColumnWidth : kColumnWidth;
    TRY(xlsx_check(worksheet_set_column(sheet, column, column, width, nullptr)));
  }
  lxw_row_t row = 1;
  for (const auto& product : products) {
    // Values are worked out in cents so a large count times a price stays
    // exact before it is shown in currency units.
    const std::int64_t price_cents = db::amount_to_cents(product.price);
    const std::int64_t cost_cents = db::amount_to_cents(product.cost_price.value_or(0.0));
    const std::int64_t stock = product.stock_quantity;
    lxw_format* stock_format = product.min_stock >= product.stock_quantity ? f.low_stock : f.stock;
    TRY(xlsx_check(worksheet_write_string(sheet, row, 0, product.barcode.c_str(), nullptr)));
    TRY(xlsx_check(worksheet_write_string(sheet, row, 1, product.name.c_str(), nullptr)));
    TRY(xlsx_check(worksheet_write_string(sheet, row, 2, product.category.c_str(), nullptr)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 3, static_cast<double>(stock), stock_format)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 4, money(price_cents), f.money)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 5, money(cost_cents), f.money)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 6, money(saturating_mul(stock, price_cents)), f.money)));
    TRY(xlsx_check(worksheet_write_number(sheet, row, 7, money(saturating_mul(cost_cents, stock)), f.money)));
    ++row;
  }
  return {};
}

}  // namespace

Result<backup::Bytes> export_inventory_xlsx(db::Database& db) {
  const auto products = TRY(catalog::db_get_all_products(db));
  auto workbook = TRY(backup::XlsxWorkbook::create());
  TRY(write_sheet(workbook.get(), products));
  return workbook.finish();
}

Result<std::filesystem::path> export_inventory_file(db::Database& db, const backup::KnownFolders& folders,
                                                    std::string_view file_name, std::string_view passphrase) {
  const backup::Bytes workbook = TRY(export_inventory_xlsx(db));
  const backup::Bytes container = TRY(backup::encrypt_export(workbook, passphrase));
  auto path = TRY(backup::resolve_export_path(folders, file_name, "enc"));
  TRY(backup::write_export_file(path, container));
  return path;
}

}  // namespace pos::stock
