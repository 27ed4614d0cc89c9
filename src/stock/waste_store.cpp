#include "stock/waste_store.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "stock/waste_entry.hpp"
#include "stock/waste_record.hpp"

namespace pos::stock {
namespace {

// How much a batch may fall short of an entry before it is refused: room for
// the rounding of quantities that were typed as decimals.
constexpr double kBatchTolerance = 1e-9;

struct BatchHolding {
  std::string product_barcode;
  double quantity = 0;
};

struct StockTaken {
  double batch_quantity = 0;
  std::int64_t stock_units = 0;
};

const std::string& record_by_id_sql() {
  static const std::string sql = std::string(kWasteRecordColumns) + std::string(kWasteRecordFrom) + "WHERE w.id = ?1";
  return sql;
}

Result<std::optional<std::string>> placement_zone(db::Connection& c, const std::string& barcode) {
  return db::query_optional_row(c, "SELECT zone_id FROM product_storage WHERE product_barcode = ?1", {barcode},
                                db::read_text);
}

Result<std::optional<double>> batch_quantity(db::Connection& c, std::int64_t batch_id) {
  return db::query_optional_row(c, "SELECT quantity FROM product_batches WHERE id = ?1", {batch_id},
                                [](const db::Row& row) { return row.get_double(0); });
}

Result<std::optional<std::int64_t>> product_stock(db::Connection& c, const std::string& barcode) {
  return db::query_optional_row(c, "SELECT stock_quantity FROM products WHERE barcode = ?1", {barcode}, db::read_int64);
}

Result<void> check_batch(db::Connection& c, std::int64_t batch_id, const WasteEntryInput& input) {
  const auto batch = TRY(db::query_optional_row(
      c, "SELECT product_barcode, quantity FROM product_batches WHERE id = ?1", {batch_id},
      [](const db::Row& row) -> Result<BatchHolding> { return BatchHolding{TRY(row.get_text(0)), TRY(row.get_double(1))}; }));
  if (!batch) return db::sql_invalid_input_error_copy(kWasteBatchNotFound);
  if (batch->product_barcode != input.product_barcode) return db::sql_invalid_input_error_copy(kWasteBatchOfOtherProduct);
  if (input.quantity > batch->quantity + kBatchTolerance) return db::sql_invalid_input_error_copy(kWasteBatchTooSmall);
  return {};
}

// Takes the entry off the batch and the product and answers what really left.
Result<StockTaken> take_stock(db::Connection& c, const WasteEntryInput& input, const std::string& updated_at) {
  StockTaken taken;
  if (input.batch_internal_id) {
    const std::int64_t batch_id = *input.batch_internal_id;
    const double before = TRY(batch_quantity(c, batch_id)).value_or(0);
    TRY(db::conn_execute(c,
                         "UPDATE product_batches SET quantity = MAX(0, quantity - ?1), updated_at = ?2 WHERE id = ?3",
                         {input.quantity, updated_at, batch_id}));
    taken.batch_quantity = before - TRY(batch_quantity(c, batch_id)).value_or(0);
  }
  const auto before = TRY(product_stock(c, input.product_barcode));
  TRY(db::conn_execute(
      c, "UPDATE products SET stock_quantity = MAX(0, stock_quantity - CAST(ROUND(?1) AS INTEGER)) WHERE barcode = ?2",
      {input.quantity, input.product_barcode}));
  if (before) taken.stock_units = *before - TRY(product_stock(c, input.product_barcode)).value_or(0);
  return taken;
}

// Gives back what the entry took off. Older entries have no record of that and
// give back their recorded quantity, as they always did.
Result<void> give_back_stock(db::Connection& c, const json::Value& record, const std::optional<StockTaken>& taken,
                             const std::string& updated_at) {
  const std::string barcode = record.get("product_barcode")->as_string();
  const double quantity = record.get("quantity")->get_f64().value_or(0);
  const auto batch_id = record.get("batch_internal_id")->get_i64();
  if (barcode.empty()) return {};
  double batch_back = quantity;
  std::optional<std::int64_t> units_back;
  if (taken) {
    batch_back = taken->batch_quantity;
    units_back = taken->stock_units;
  } else if (!(quantity > 0)) {
    return {};
  }
  if (batch_id && *batch_id > 0 && batch_back != 0) {
    TRY(db::conn_execute(c,
                         "UPDATE product_batches SET quantity = quantity + ?1, updated_at = ?2 "
                         "WHERE id = ?3 AND product_barcode = ?4",
                         {batch_back, updated_at, *batch_id, barcode}));
  }
  if (units_back) {
    if (*units_back != 0)
      TRY(db::conn_execute(c, "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE barcode = ?2",
                           {*units_back, barcode}));
  } else {
    TRY(db::conn_execute(
        c, "UPDATE products SET stock_quantity = stock_quantity + CAST(ROUND(?1) AS INTEGER) WHERE barcode = ?2",
        {quantity, barcode}));
  }
  return {};
}

Result<json::Value> gather_entries(db::Connection& c, std::string_view sql, std::span<const db::Param> params) {
  json::Array entries;
  TRY(db::for_each_row(c, sql, params, [&](const db::Row& row) -> Result<void> {
    entries.push_back(TRY(read_waste_record_row(row)));
    return {};
  }));
  return json::Value(std::move(entries));
}

}  // namespace

Result<void> ensure_waste_stock_taken_table(db::Connection& connection) {
  TRY(db::conn_execute_batch(connection, R"sql(
CREATE TABLE IF NOT EXISTS waste_stock_taken (
    waste_id INTEGER PRIMARY KEY REFERENCES waste_log(id) ON DELETE CASCADE,
    batch_quantity_taken REAL NOT NULL DEFAULT 0,
    stock_units_taken INTEGER NOT NULL DEFAULT 0
);
)sql"));
  return {};
}

Result<std::int64_t> db_add_waste_entry(db::Database& db, const json::Value& entry,
                                        std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const WasteEntryInput input = read_waste_entry(entry);
  if (input.product_barcode.empty()) return db::sql_invalid_input_error_copy(kWasteNeedsProduct);
  if (!std::isfinite(input.quantity) || input.quantity <= 0)
    return db::sql_invalid_input_error_copy(kWasteQuantityNotPositive);
  const std::optional<std::string> zone =
      input.storage_zone_id ? input.storage_zone_id : TRY(placement_zone(c, input.product_barcode));

  auto transaction = TRY(db::Transaction::immediate(c));
  if (input.batch_internal_id) TRY(check_batch(c, *input.batch_internal_id, input));
  TRY(db::conn_execute(c,
                       "INSERT INTO waste_log (product_barcode, product_name, category, quantity, unit_cost_cents, "
                       "total_cost_cents, reason, notes, batch_internal_id, recorded_by, storage_zone_id, photo_path, "
                       "recovered_value_cents) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                       {input.product_barcode, input.product_name, input.category, input.quantity,
                        input.unit_cost_cents, input.total_cost_cents, input.reason, input.notes,
                        input.batch_internal_id, input.recorded_by, zone, input.photo_path,
                        input.recovered_value_cents}));
  const std::int64_t id = db::last_insert_rowid(c);
  const StockTaken taken = TRY(take_stock(c, input, rfc3339_utc(now)));
  TRY(db::conn_execute(c,
                       "INSERT INTO waste_stock_taken (waste_id, batch_quantity_taken, stock_units_taken) "
                       "VALUES (?1, ?2, ?3)",
                       {id, taken.batch_quantity, taken.stock_units}));
  TRY(transaction.commit());
  return id;
}

Result<json::Value> db_delete_waste_entry(db::Database& db, std::int64_t id, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto transaction = TRY(db::Transaction::immediate(c));
  const auto record = TRY(db::query_optional_row(c, record_by_id_sql(), {id}, read_waste_record_row));
  if (!record) {
    TRY(transaction.commit());
    return json::Value();
  }
  const auto taken = TRY(db::query_optional_row(
      c, "SELECT batch_quantity_taken, stock_units_taken FROM waste_stock_taken WHERE waste_id = ?1", {id},
      [](const db::Row& row) -> Result<StockTaken> { return StockTaken{TRY(row.get_double(0)), TRY(row.get_int64(1))}; }));
  TRY(db::conn_execute(c, "DELETE FROM waste_log WHERE id = ?1", {id}));
  TRY(db::conn_execute(c, "DELETE FROM waste_stock_taken WHERE waste_id = ?1", {id}));
  TRY(give_back_stock(c, *record, taken, rfc3339_utc(now)));
  TRY(transaction.commit());
  return *record;
}

Result<json::Value> db_get_waste_entries(db::Database& db, const std::optional<std::string>& start_date,
                                         const std::optional<std::string>& end_date) {
  static const std::string all_sql =
      std::string(kWasteRecordColumns) + std::string(kWasteRecordFrom) + "ORDER BY w.recorded_at DESC";
  static const std::string range_sql = std::string(kWasteRecordColumns) + std::string(kWasteRecordFrom) +
                                       "WHERE w.recorded_at >= ?1 AND w.recorded_at <= ?2 ORDER BY w.recorded_at DESC";
  auto guard = TRY(db.conn());
  if (start_date && end_date) {
    const db::Param params[] = {*start_date, *end_date};
    return gather_entries(*guard, range_sql, params);
  }
  return gather_entries(*guard, all_sql, {});
}

Result<json::Value> db_get_waste_entries_page(db::Database& db, const WastePageFilter& filter) {
  // Conditions come from fixed fragments; the caller's texts are bound values.
  std::vector<std::string_view> conditions;
  std::vector<db::SqlValue> values;
  if (filter.start_date && filter.end_date) {
    conditions.push_back("w.recorded_at >= ? AND w.recorded_at <= ?");
    values.emplace_back(*filter.start_date);
    values.emplace_back(*filter.end_date);
  }
  if (filter.reason && !filter.reason->empty() && *filter.reason != "all") {
    conditions.push_back("w.reason = ?");
    values.emplace_back(*filter.reason);
  }
  if (filter.zone_id && !filter.zone_id->empty() && *filter.zone_id != "all") {
    if (*filter.zone_id == "__none__" || *filter.zone_id == "unassigned") {
      conditions.push_back("w.storage_zone_id IS NULL");
    } else {
      conditions.push_back("w.storage_zone_id = ?");
      values.emplace_back(*filter.zone_id);
    }
  }
  if (filter.search) {
    const std::string_view term = db::trim_unicode(*filter.search);
    if (!term.empty()) {
      conditions.push_back(
          "(w.product_name LIKE ? OR w.product_barcode LIKE ? OR w.category LIKE ? "
          "OR COALESCE(u.name, '') LIKE ? OR COALESCE(b.batch_id, '') LIKE ? "
          "OR COALESCE(z.name, '') LIKE ? OR DATE(w.recorded_at) LIKE ?)");
      const std::string pattern = "%" + std::string(term) + "%";
      for (int i = 0; i < 7; ++i) values.emplace_back(pattern);
    }
  }
  std::string where;
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    where += i == 0 ? "WHERE " : " AND ";
    where += conditions[i];
  }
  const std::string count_sql = "SELECT COUNT(*) " + std::string(kWasteRecordFrom) + where;
  const std::string rows_sql = std::string(kWasteRecordColumns) + std::string(kWasteRecordFrom) + where +
                               " ORDER BY w.recorded_at DESC, w.id DESC LIMIT ? OFFSET ?";

  auto guard = TRY(db.conn());
  std::vector<db::Param> params(values.begin(), values.end());
  auto count_statement = TRY(db::conn_prepare(*guard, count_sql));
  const std::int64_t total = TRY(db::query_row(count_statement, params, db::read_int64));
  const std::int64_t limit = std::clamp<std::int64_t>(filter.limit, 1, 500);
  const std::int64_t offset = std::max<std::int64_t>(filter.offset, 0);
  params.emplace_back(limit);
  params.emplace_back(offset);
  auto entries = TRY(gather_entries(*guard, rows_sql, params));
  return json::Value::object({{"entries", std::move(entries)}, {"total", total}});
}

}  // namespace pos::stock
