// Rows of the sales tables as the history's records. Each reader reads its
// select list by position, so the list is kept here beside it: a query that
// uses a reader selects exactly the columns named next to it.
//
// Money leaves the database as integer cents (the cents column, or for older
// rows the real column times 100 rounded) and becomes currency units here.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "checkout/sale_item.hpp"
#include "checkout/tax_snapshot.hpp"
#include "db/statement.hpp"
#include "sales/sale_record.hpp"

// Cents of a column whose cents default to 0: the real twin wins only when the
// cents are 0 and the real is not; a NULL real with 0 cents reads NULL.
#define POS_SALE_ZERO_FORM_CENTS(column)                                                        \
  "CASE WHEN " column "_cents != 0 OR " column " = 0 THEN " column "_cents ELSE CAST(ROUND(" column \
  " * 100) AS INTEGER) END"
// Cents of a nullable column: NULL stays NULL.
#define POS_SALE_NULL_FORM_CENTS(column)                                                                \
  "CASE WHEN " column "_cents IS NOT NULL OR " column " IS NULL THEN " column "_cents ELSE CAST(ROUND(" column \
  " * 100) AS INTEGER) END"

// Columns 5 to 17 of both sale select lists.
#define POS_SALE_RECORD_TAIL_COLUMNS                                                        \
  "payment_method, " POS_SALE_ZERO_FORM_CENTS("discount_amount") ", discount_type, "       \
  POS_SALE_ZERO_FORM_CENTS("tax_amount") ", " POS_SALE_NULL_FORM_CENTS("amount_received") ", " \
  POS_SALE_ZERO_FORM_CENTS("change_given") ", " POS_SALE_NULL_FORM_CENTS("subtotal") ", "      \
  POS_SALE_ZERO_FORM_CENTS("tip_amount") ", customer_id, "                                  \
  "(SELECT name FROM customers WHERE customers.customer_id = sales.customer_id LIMIT 1), "  \
  "supplier_id, (SELECT name FROM suppliers WHERE suppliers.id = sales.supplier_id LIMIT 1), " \
  "(SELECT included_tax_cents FROM sale_tax_summaries WHERE sale_id = sales.id LIMIT 1)"

namespace pos::sales {

// "SELECT" + this + " FROM sales ...": id, total cents, timestamp,
// items_count, device_id, then the tail.
inline constexpr std::string_view kSalePageColumns =
    "id, " POS_SALE_ZERO_FORM_CENTS("total_amount") ", timestamp, items_count, device_id, " POS_SALE_RECORD_TAIL_COLUMNS;
// id, timestamp, device_id, total cents, items_count, then the tail.
inline constexpr std::string_view kSaleFullColumns =
    "id, timestamp, device_id, " POS_SALE_ZERO_FORM_CENTS("total_amount") ", items_count, " POS_SALE_RECORD_TAIL_COLUMNS;

// One sale over kSalePageColumns: `id` may be NULL (absent). The discount,
// tax, change and tip are absent when their cents are NULL or not an integer,
// and the sale is still listed; a NULL timestamp reads as empty text, so one
// old row never blanks the history; any other bad value fails the row.
Result<SaleRecord> read_sale_page_row(const db::Row& row);
// The same over kSaleFullColumns; the id is required.
Result<SaleRecord> read_sale_full_row(const db::Row& row);

// A sale's lines with their variant and handset state, over
// "... FROM sale_items si" + kSaleItemJoins + " WHERE si.sale_id = ?1".
inline constexpr std::string_view kSaleItemColumns =
    "si.id, si.sale_id, si.product_id, si.barcode, si.product_name, si.quantity, "
    POS_SALE_ZERO_FORM_CENTS("si.unit_price") ", " POS_SALE_ZERO_FORM_CENTS("si.subtotal") ", "
    "si.imei, si.serial_number, si.warranty_months, si.condition_snapshot, si.phone_registration_id, si.variant_id, "
    "pv.size, pv.color, si.batch_id, si.dispensed_by, "
    "CASE WHEN si.phone_registration_id IS NOT NULL THEN COALESCE(pr.device_status, 'clear') ELSE NULL END";
inline constexpr std::string_view kSaleItemJoins =
    " LEFT JOIN product_variants pv ON si.variant_id = pv.id"
    " LEFT JOIN phone_registrations pr ON pr.id = si.phone_registration_id";
// `serials` and `mutuelle_coverage_percent` stay absent.
Result<checkout::SaleItem> read_sale_item_row(const db::Row& row);

// The core of a line, as a deleted sale keeps it: the first eight columns of
// kSaleItemColumns without the alias, over "... FROM sale_items WHERE sale_id=?1".
inline constexpr std::string_view kSaleItemSnapshotColumns =
    "id, sale_id, product_id, barcode, product_name, quantity, " POS_SALE_ZERO_FORM_CENTS("unit_price") ", "
    POS_SALE_ZERO_FORM_CENTS("subtotal");
Result<checkout::SaleItem> read_sale_item_snapshot_row(const db::Row& row);

// A sale in a purchase history, without its lines (the caller fills them).
inline constexpr std::string_view kSaleBriefColumns =
    "id, timestamp, " POS_SALE_ZERO_FORM_CENTS("total_amount") ", items_count, payment_method, "
    POS_SALE_ZERO_FORM_CENTS("discount_amount");
// The discount is absent when its cents are NULL or not an integer.
Result<SaleBrief> read_sale_brief_row(const db::Row& row);

// At most twelve lines of one sale, lowest line ids first.
inline constexpr std::string_view kSaleLineBriefQuery =
    "SELECT product_name, quantity, " POS_SALE_ZERO_FORM_CENTS("unit_price") ", " POS_SALE_ZERO_FORM_CENTS("subtotal")
    " FROM sale_items WHERE sale_id = ?1 ORDER BY id ASC LIMIT 12";
Result<SaleLineBrief> read_sale_line_brief_row(const db::Row& row);

// The tax snapshot frozen with a sale: its summary and its lines.
inline constexpr std::string_view kSaleTaxSummaryQuery =
    "SELECT enabled, jurisdiction_code, tax_id_number, tax_id_label, subtotal_before_tax_cents, included_tax_cents, "
    "added_tax_cents, fiscal_charge_cents, total_tax_cents FROM sale_tax_summaries WHERE sale_id = ?1";
// The summary without its lines.
Result<checkout::SaleTaxSnapshot> read_sale_tax_summary_row(const db::Row& row);
inline constexpr std::string_view kSaleTaxLinesQuery =
    "SELECT tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, inclusive, kind "
    "FROM sale_tax_lines WHERE sale_id = ?1 ORDER BY id";
Result<checkout::SaleTaxLineSnapshot> read_sale_tax_line_row(const db::Row& row);

}  // namespace pos::sales
