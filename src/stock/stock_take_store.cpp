#include "stock/stock_take_store.hpp"

#include <algorithm>
#include <limits>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "phone/handset_stock_count.hpp"

namespace pos::stock {
namespace {

Result<void> changed_one(std::int64_t changed) {
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<StockTakeEntry> read_stock_take_row(const db::Row& row) {
  StockTakeEntry e;
  e.id = TRY(row.get_int64(0));
  e.session_id = TRY(row.get_text(1));
  e.name = TRY(row.get_text(2));
  e.status = TRY(row.get_text(3));
  e.started_at = TRY(row.get_text(4));
  e.completed_at = TRY(row.get_optional_text(5));
  e.started_by = TRY(row.get_optional_text(6));
  e.total_products = TRY(row.get_int64(7));
  e.counted_products = TRY(row.get_int64(8));
  e.discrepancies = TRY(row.get_int64(9));
  e.notes = TRY(row.get_optional_text(10));
  e.items_json = TRY(row.get_text(11));
  return e;
}

struct Header {
  std::string status;
  std::string items_json;
  std::string name;
};

struct CurrentProduct {
  std::int64_t stock = 0;
  std::string name;
};

Result<std::vector<StockTakeItemPayload>> read_items(const std::string& items_json) {
  auto refused = [](const Error& error) {
    return std::unexpected(db::invalid_parameter_error("Invalid stock take payload: " + error.message));
  };
  auto value = json::parse_json_value_text(items_json);
  if (!value) return refused(value.error());
  auto items = json::from_value<std::vector<StockTakeItemPayload>>(*value);
  if (!items) return refused(items.error());
  return items;
}

}  // namespace

Result<std::int64_t> db_create_stock_take(db::Database& db, const NewStockTake& take) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO stock_takes (session_id, name, started_at, started_by, total_products) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       {take.session_id, take.name, take.started_at, take.started_by, take.total_products}));
  return db::last_insert_rowid(*guard);
}

Result<void> db_update_stock_take(db::Database& db, const std::string& session_id, std::int64_t counted_products,
                                  std::int64_t discrepancies, const std::string& items_json) {
  auto guard = TRY(db.conn());
  return changed_one(TRY(db::conn_execute(
      *guard, "UPDATE stock_takes SET counted_products=?1, discrepancies=?2, items_json=?3 WHERE session_id=?4",
      {counted_products, discrepancies, items_json, session_id})));
}

Result<void> db_complete_stock_take(db::Database& db, const std::string& session_id, const std::string& completed_at,
                                    const std::string& notes) {
  auto guard = TRY(db.conn());
  return changed_one(TRY(db::conn_execute(
      *guard, "UPDATE stock_takes SET status='completed', completed_at=?1, notes=?2 WHERE session_id=?3",
      {completed_at, notes, session_id})));
}

Result<void> db_finalize_stock_take(db::Database& db, const std::string& session_id, const std::string& completed_at,
                                    const std::string& notes, const std::string& adjusted_by) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto header = TRY(db::query_row(
      c, "SELECT status, COALESCE(items_json, '[]'), COALESCE(name, 'Stock Take') FROM stock_takes WHERE session_id = ?1",
      {session_id}, [](const db::Row& row) -> Result<Header> {
        return Header{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
      }));
  if (header.status == "completed")
    return std::unexpected(db::invalid_parameter_error("Stock take is already completed"));
  const auto items = TRY(read_items(header.items_json));
  if (std::ranges::any_of(items, [](const auto& item) { return !item.counted_quantity; }))
    return std::unexpected(
        db::invalid_parameter_error("Stock take cannot be finalized while some items are still pending"));

  const auto note = "Stock take " + header.name;
  for (std::size_t n = 1; n <= items.size(); ++n) {
    const auto& item = items[n - 1];
    const std::int64_t counted = *item.counted_quantity;
    if (counted < 0)
      return std::unexpected(
          db::invalid_parameter_error("Counted quantity cannot be negative for '" + item.barcode + "'"));
    const auto current = TRY(db::query_row(c, "SELECT stock_quantity, name FROM products WHERE barcode = ?1",
                                           {item.barcode}, [](const db::Row& row) -> Result<CurrentProduct> {
                                             return CurrentProduct{TRY(row.get_int64(0)), TRY(row.get_text(1))};
                                           }));
    if (current.stock == counted) continue;
    const auto moved = TRY(db::conn_execute(
        c, "UPDATE products SET stock_quantity = ?1 WHERE barcode = ?2 AND stock_quantity = ?3",
        {counted, item.barcode, current.stock}));
    if (moved != 1)
      return std::unexpected(db::invalid_parameter_error("Failed to reconcile stock for '" + item.barcode + "'"));
    TRY(phone::reconcile_handset_stock_count(
        c, item.barcode, static_cast<std::int32_t>(std::min<std::int64_t>(counted, std::numeric_limits<std::int32_t>::max())),
        note));
    TRY(db::conn_execute(
        c,
        "INSERT INTO inventory_adjustments (adjustment_id, barcode, product_name, reason, reason_details, "
        "quantity_before, quantity_change, quantity_after, cost_impact, cost_impact_cents, adjusted_by, batch_id) "
        "VALUES (?1, ?2, ?3, 'counted', ?4, ?5, ?6, ?7, 0, 0, ?8, ?9)",
        {session_id + "_" + std::to_string(n), item.barcode, item.product_name.empty() ? current.name : item.product_name,
         item.notes, current.stock, counted - current.stock, counted, adjusted_by, header.name}));
  }
  TRY(db::conn_execute(c, "UPDATE stock_takes SET status='completed', completed_at=?1, notes=?2 WHERE session_id=?3",
                       {completed_at, notes, session_id}));
  return tx.commit();
}

Result<std::vector<StockTakeEntry>> db_get_all_stock_takes(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, session_id, name, status, started_at, completed_at, started_by, total_products, "
                        "counted_products, discrepancies, notes, items_json FROM stock_takes ORDER BY started_at DESC",
                        {}, read_stock_take_row);
}

}  // namespace pos::stock
