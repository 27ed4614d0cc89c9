#include "stock/inventory_adjustment_store.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "catalog/product_row.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "phone/handset_guards.hpp"
#include "phone/handset_possession.hpp"

namespace pos::stock {
namespace {

constexpr const char* kUnitCostSql =
    "SELECT COALESCE(" POS_PRODUCT_COST_CENTS_SQL ",0) FROM products WHERE barcode=?1";
constexpr const char* kReadCountSql = "SELECT stock_quantity FROM products WHERE barcode = ?1";
constexpr const char* kCompareAndSetSql =
    "UPDATE products SET stock_quantity = ?1 WHERE barcode = ?2 AND stock_quantity = ?3";
constexpr const char* kInsertSql =
    "INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, reason_details, "
    "quantity_before, quantity_change, quantity_after, cost_impact, cost_impact_cents, adjusted_by, batch_id, "
    "adjusted_by_user_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)";
constexpr const char* kPageSql =
    "SELECT id, adjustment_id, barcode, product_name, reason, reason_details, quantity_before, quantity_change, "
    "quantity_after, CASE WHEN cost_impact_cents != 0 OR cost_impact = 0 THEN cost_impact_cents ELSE "
    "CAST(ROUND(cost_impact * 100) AS INTEGER) END, adjusted_by, approved_by, batch_id, created_at "
    "FROM inventory_adjustments ORDER BY created_at DESC LIMIT ?1 OFFSET ?2";

Error refusal(std::string_view message) { return db::invalid_parameter_error(message); }

std::int32_t saturate_to_int32(std::int64_t count) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(count, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// A handset the register recorded as sold cannot be counted back onto the
// shelf: that would detach it from its sale. Writing a handset off is refused
// by the zero-stock guard, so "sold" is the one state the register can hold
// it in besides "in_stock".
Result<void> guard_handset_count_back(db::Connection& connection, std::string_view barcode, std::int32_t count) {
  if (count != 1) return {};
  const auto registration = TRY(phone::find_handset_registration_by_barcode(connection, barcode));
  if (!registration) return {};
  const auto status = TRY(db::query_optional_row(connection,
                                                 "SELECT status FROM phone_acquisition_cycles "
                                                 "WHERE phone_registration_id = ?1 ORDER BY cycle_number DESC LIMIT 1",
                                                 {*registration}, db::read_text));
  bool held = false;
  if (status) {
    held = *status == "in_stock";
  } else {
    const auto sold = TRY(db::query_row(connection, "SELECT is_sold FROM phone_registrations WHERE id = ?1",
                                        {*registration}, db::read_optional_int64));
    held = sold != std::optional<std::int64_t>(1);
  }
  if (held) return {};
  return db::sql_invalid_input_error_owned(
      "'" + std::string(db::trim_unicode(barcode)) +
      "' is a registered handset the phone register recorded as sold. Counting it back onto the shelf would detach "
      "it from that sale: record a return, or re-acquire it in the phone register, so the chain of custody explains "
      "why it is here again.");
}

Result<json::Value> read_page_row(const db::Row& row) {
  const auto optional_text = [&](int index) -> Result<json::Value> {
    auto text = TRY(row.get_optional_text(index));
    return text ? json::Value(std::move(*text)) : json::Value();
  };
  json::Object entry;
  entry.set("id", TRY(row.get_int64(0)));
  entry.set("adjustment_id", TRY(row.get_text(1)));
  entry.set("barcode", TRY(row.get_text(2)));
  entry.set("product_name", TRY(row.get_text(3)));
  entry.set("reason", TRY(row.get_text(4)));
  entry.set("reason_details", TRY(optional_text(5)));
  entry.set("quantity_before", TRY(row.get_int64(6)));
  entry.set("quantity_change", TRY(row.get_int64(7)));
  entry.set("quantity_after", TRY(row.get_int64(8)));
  entry.set("cost_impact", static_cast<double>(TRY(row.get_int64(9))) / 100.0);
  entry.set("adjusted_by", TRY(optional_text(10)));
  entry.set("approved_by", TRY(optional_text(11)));
  entry.set("batch_id", TRY(optional_text(12)));
  entry.set("created_at", TRY(optional_text(13)));
  return json::Value(std::move(entry));
}

}  // namespace

Result<void> check_adjustment_quantities(std::int64_t before, std::int64_t change, std::int64_t after) {
  if (after < 0) return std::unexpected(refusal("Resulting stock quantity cannot be negative"));
  std::int64_t difference = 0;
  if (__builtin_sub_overflow(after, before, &difference) || difference != change)
    return std::unexpected(refusal("Inventory adjustment quantities are inconsistent"));
  return {};
}

Result<std::int64_t> db_product_unit_cost_cents(db::Database& db, std::string_view barcode) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, kUnitCostSql, {barcode}, db::read_int64);
}

Result<std::int64_t> db_add_inventory_adjustment(db::Database& db, const NewInventoryAdjustment& a,
                                                 const BeforeAdjustmentCommit& before_commit) {
  TRY(check_adjustment_quantities(a.quantity_before, a.quantity_change, a.quantity_after));
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));

  const auto count = TRY(db::query_optional_row(connection, kReadCountSql, {a.barcode}, db::read_int64));
  if (!count) return std::unexpected(refusal(fmt::format("Product '{}' not found", a.barcode)));
  if (*count != a.quantity_before)
    return std::unexpected(refusal(fmt::format("Stock changed for '{}' before adjustment could be applied "
                                               "(expected {}, found {})",
                                               a.product_name, a.quantity_before, *count)));
  const auto changed =
      TRY(db::conn_execute(connection, kCompareAndSetSql, {a.quantity_after, a.barcode, a.quantity_before}));
  if (changed != 1) return std::unexpected(refusal(fmt::format("Failed to update stock for '{}'", a.product_name)));

  const std::int32_t handset_count = saturate_to_int32(a.quantity_after);
  TRY(phone::guard_handset_quantity(connection, a.barcode, handset_count));
  TRY(phone::guard_handset_zero_stock(connection, a.barcode, handset_count));
  TRY(guard_handset_count_back(connection, a.barcode, handset_count));

  TRY(db::conn_execute(connection, kInsertSql,
                       {a.adjustment_id, a.barcode, a.product_name, a.reason, a.reason_details, a.quantity_before,
                        a.quantity_change, a.quantity_after, a.cost_impact, db::amount_to_cents(a.cost_impact),
                        a.adjusted_by, a.batch_id, a.adjusted_by_user_id}));
  const std::int64_t id = db::last_insert_rowid(connection);
  if (before_commit) TRY(before_commit(connection));
  TRY(tx.commit());
  return id;
}

Result<json::Value> db_get_all_inventory_adjustments(db::Database& db, std::int64_t limit, std::int64_t offset) {
  auto guard = TRY(db.conn());
  auto rows = TRY(db::query_rows(*guard, kPageSql, {limit, offset}, read_page_row));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

}  // namespace pos::stock
