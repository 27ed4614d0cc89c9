#include "stock/waste_dossier_store.hpp"

#include <utility>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "stock/waste_record.hpp"
#include "stock/waste_window.hpp"

namespace pos::stock {
namespace {

using db::ColumnKind;

const std::string& events_sql() {
  static const std::string sql = std::string(kWasteRecordColumns) + std::string(kWasteRecordFrom) +
                                 "WHERE w.product_barcode = ?1 ORDER BY w.recorded_at DESC LIMIT 100";
  return sql;
}

constexpr std::string_view kBatchesSql =
    "SELECT b.id, b.batch_id, b.expiry_date, b.quantity, b.received_date, "
    "s.name, COALESCE(b.storage_zone_id, ps.zone_id), z.name, b.notes "
    "FROM product_batches b "
    "LEFT JOIN suppliers s ON s.id = b.supplier_id "
    "LEFT JOIN product_storage ps ON ps.product_barcode = b.product_barcode "
    "LEFT JOIN storage_zones z ON z.id = COALESCE(b.storage_zone_id, ps.zone_id) "
    "WHERE b.product_barcode = ?1 "
    "ORDER BY b.quantity > 0 DESC, b.expiry_date";

// The cost impact is read with the one cents rule, so a row whose writer kept
// only the cents column still shows its impact.
constexpr std::string_view kAdjustmentsSql =
    "SELECT adjustment_id, reason, reason_details, quantity_before, quantity_change, quantity_after, "
    "CASE WHEN cost_impact_cents != 0 OR cost_impact = 0 THEN cost_impact_cents "
    "ELSE CAST(ROUND(cost_impact * 100) AS INTEGER) END, adjusted_by, created_at "
    "FROM inventory_adjustments WHERE barcode = ?1 ORDER BY created_at DESC LIMIT 50";

constexpr std::string_view kUnitsSoldSql =
    "SELECT COALESCE(SUM(si.quantity), 0) FROM sale_items si JOIN sales s ON s.id = si.sale_id "
    "WHERE si.barcode = ?1 AND s.payment_status = 'paid' AND COALESCE(si.item_status, '') != 'voided' "
    "AND s.timestamp >= datetime(?2, '-90 days')";

Result<json::Value> read_batch(const db::Row& row) {
  return db::read_json_row(row, {
                                    {"batch_internal_id", 0, ColumnKind::Int64},
                                    {"batch_id", 1, ColumnKind::Text},
                                    {"expiry_date", 2, ColumnKind::OptionalText},
                                    {"quantity", 3, ColumnKind::Real},
                                    {"received_date", 4, ColumnKind::OptionalText},
                                    {"supplier_name", 5, ColumnKind::OptionalText},
                                    {"zone_id", 6, ColumnKind::OptionalText},
                                    {"zone_name", 7, ColumnKind::OptionalText},
                                    {"notes", 8, ColumnKind::OptionalText},
                                });
}

Result<json::Value> read_adjustment(const db::Row& row) {
  json::Object out;
  out.set("adjustment_id", TRY(row.get_text(0)));
  out.set("reason", TRY(row.get_text(1)));
  out.set("reason_details", json::json_value_from_opt_str(TRY(row.get_optional_text(2))));
  out.set("quantity_before", TRY(row.get_double(3)));
  out.set("quantity_change", TRY(row.get_double(4)));
  out.set("quantity_after", TRY(row.get_double(5)));
  out.set("cost_impact", db::cents_to_amount(TRY(row.get_int64(6))));
  out.set("adjusted_by", json::json_value_from_opt_str(TRY(row.get_optional_text(7))));
  // A column default, so an old row may hold NULL.
  out.set("created_at", json::json_value_from_opt_str(TRY(row.get_optional_text(8))));
  return json::Value(std::move(out));
}

template <class Reader>
Result<json::Value> gather(db::Connection& c, std::string_view sql, std::initializer_list<db::Param> params,
                           Reader reader) {
  json::Array out;
  TRY(db::for_each_row(c, sql, db::Statement::as_span(params), [&](const db::Row& row) -> Result<void> {
    out.push_back(TRY(reader(row)));
    return {};
  }));
  return json::Value(std::move(out));
}

}  // namespace

Result<json::Value> db_get_product_waste_dossier(db::Database& db, const std::string& barcode,
                                                 std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  json::Object out;
  out.set("barcode", barcode);
  out.set("events", TRY(gather(c, events_sql(), {barcode}, read_waste_record_row)));
  out.set("batches", TRY(gather(c, kBatchesSql, {barcode}, read_batch)));
  out.set("adjustments", TRY(gather(c, kAdjustmentsSql, {barcode}, read_adjustment)));
  // The sales rate is context for the losses; without it the dossier stands.
  const std::string now_text = sqlite_utc_text(now);
  const auto sold = db::query_row(c, kUnitsSoldSql, {barcode, now_text}, [](const db::Row& row) { return row.get_double(0); });
  const double rate = static_cast<double>(db::round_half_away_saturating(sold.value_or(0) / 90.0 * 1000.0)) / 1000.0;
  out.set("daily_sales_rate", rate);
  return json::Value(std::move(out));
}

}  // namespace pos::stock
