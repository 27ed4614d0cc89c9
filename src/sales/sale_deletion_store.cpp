#include "sales/sale_deletion_store.hpp"

#include <ctime>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "checkout/sale_item.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "restaurant/floor_table_store.hpp"
#include "sales/sale_deletion_refusals.hpp"
#include "sales/sale_deletion_stock.hpp"

namespace pos::sales {
namespace {

using checkout::SaleItem;

constexpr std::string_view kSaleIsTaxed = "SELECT EXISTS(SELECT 1 FROM sale_tax_summaries WHERE sale_id = ?1)";
constexpr std::string_view kSaleTotalCents =
    "SELECT CASE WHEN total_amount_cents != 0 OR total_amount=0 THEN total_amount_cents "
    "ELSE CAST(ROUND(total_amount*100) AS INTEGER) END FROM sales WHERE id=?1";
constexpr std::string_view kSaleToDelete =
    "SELECT id, timestamp, device_id, CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
    "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END, items_count FROM sales WHERE id = ?1";
// Besides the eight values the history shows, a line keeps where its units
// came from, so a restore takes them from the same variant and batch.
constexpr std::string_view kLinesToDelete =
    "SELECT id, sale_id, product_id, barcode, product_name, quantity, "
    "CASE WHEN unit_price_cents != 0 OR unit_price = 0 THEN unit_price_cents "
    "ELSE CAST(ROUND(unit_price * 100) AS INTEGER) END, "
    "CASE WHEN subtotal_cents != 0 OR subtotal = 0 THEN subtotal_cents "
    "ELSE CAST(ROUND(subtotal * 100) AS INTEGER) END, variant_id, batch_id FROM sale_items WHERE sale_id=?1";
constexpr std::string_view kInsertHistory =
    "INSERT INTO deleted_sales_history (original_sale_id, sale_timestamp, device_id, total_amount, "
    "total_amount_cents, items_count, items_json, deleted_reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view kSaleTableNumber = "SELECT table_number FROM sales WHERE id = ?1";
constexpr std::string_view kOtherUnpaidTableSales =
    "SELECT COUNT(*) FROM sales WHERE table_number = ?1 AND payment_status = 'unpaid' AND id != ?2";

constexpr std::string_view kHistoryRow = "FROM deleted_sales_history WHERE id=?1";
constexpr std::string_view kInsertRestoredSale =
    "INSERT INTO sales (timestamp, device_id, total_amount, total_amount_cents, items_count, status) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 'completed')";
constexpr std::string_view kInsertRestoredLine =
    "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
    "subtotal, subtotal_cents, cost_price_cents_at_sale, variant_id, batch_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
    "?8, ?9, COALESCE((SELECT CASE WHEN cost_price_cents IS NOT NULL OR cost_price IS NULL THEN cost_price_cents "
    "ELSE CAST(ROUND(cost_price * 100) AS INTEGER) END FROM products WHERE id = ?2), 0), ?10, ?11)";

std::string local_time_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

struct SaleToDelete {
  std::int64_t id = 0;
  std::string timestamp;
  std::string device_id;
  std::int64_t total_cents = 0;
  std::int32_t items_count = 0;
};

Result<SaleToDelete> read_sale_to_delete(const db::Row& row) {
  return SaleToDelete{TRY(row.get_int64(0)), TRY(row.get_optional_text(1)).value_or(""), TRY(row.get_text(2)),
                      TRY(row.get_int64(3)), TRY(row.get_int32(4))};
}

Result<SaleItem> read_line_snapshot(const db::Row& row) {
  SaleItem line;
  line.id = TRY(row.get_int64(0));
  line.sale_id = TRY(row.get_int64(1));
  line.product_id = TRY(row.get_int64(2));
  line.barcode = TRY(row.get_text(3));
  line.product_name = TRY(row.get_text(4));
  line.quantity = TRY(row.get_int32(5));
  line.unit_price = db::cents_to_amount(TRY(row.get_int64(6)));
  line.subtotal = db::cents_to_amount(TRY(row.get_int64(7)));
  line.variant_id = TRY(row.get_optional_int64(8));
  line.batch_id = TRY(row.get_optional_text(9));
  return line;
}

// The table a sale held is freed once no other open tab is left on it. A
// failure anywhere here frees nothing and never fails the deletion.
void release_sale_table(db::Connection& connection, std::int64_t sale_id) {
  const auto table = db::query_optional_row(connection, kSaleTableNumber, {sale_id}, db::read_optional_text);
  if (!table || !*table || !**table) return;
  const std::string& number = ***table;
  const auto others = db::query_row(connection, kOtherUnpaidTableSales, {number, sale_id}, db::read_int64);
  if (others && *others > 0) return;
  (void)restaurant::release_occupied_tables(connection, number);
}

}  // namespace

Result<DeletedSale> read_deleted_sale_row(const db::Row& row) {
  return DeletedSale{TRY(row.get_int64(0)),
                     TRY(row.get_int64(1)),
                     TRY(row.get_text(2)),
                     TRY(row.get_text(3)),
                     db::cents_to_amount(TRY(row.get_int64(4))),
                     TRY(row.get_int32(5)),
                     TRY(row.get_text(6)),
                     TRY(row.get_optional_text(7)).value_or(""),
                     TRY(row.get_optional_text(8))};
}

Result<std::int64_t> select_sale_total_cents(db::Database& db, std::int64_t sale_id) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, kSaleTotalCents, {sale_id}, db::read_int64);
}

Result<DeletedSale> db_delete_sale(db::Database& db, const SaleDeletion& deletion,
                                   const BeforeDeletionCommit& before_commit) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const std::int64_t sale_id = deletion.sale_id;
  if (TRY(db::query_row(c, kSaleIsTaxed, {sale_id}, db::read_int64)) != 0)
    return std::unexpected(
        db::invalid_parameter_error("A finalized taxed sale cannot be deleted; issue a return or credit instead"));
  const auto sale = TRY(db::query_row(c, kSaleToDelete, {sale_id}, read_sale_to_delete));
  TRY(refuse_sale_with_lasting_effects(c, sale_id));
  const auto lines = TRY(db::query_rows(c, kLinesToDelete, {sale_id}, read_line_snapshot));

  DeletedSale deleted;
  deleted.original_sale_id = sale_id;
  deleted.sale_timestamp = sale.timestamp;
  deleted.device_id = sale.device_id;
  deleted.total_amount = db::cents_to_amount(sale.total_cents);
  deleted.items_count = sale.items_count;
  deleted.items_json = json::to_text(lines);
  deleted.deleted_reason = deletion.reason;
  TRY(db::conn_execute(c, kInsertHistory,
                       {sale_id, deleted.sale_timestamp, deleted.device_id, deleted.total_amount,
                        db::amount_to_cents(deleted.total_amount), deleted.items_count, deleted.items_json,
                        deleted.deleted_reason}));
  deleted.id = db::last_insert_rowid(c);

  for (const auto& line : lines) TRY(put_line_back(c, line, *line.id));
  release_sale_table(c, sale_id);
  // Plain split tenders only describe how this sale was paid; they go with it.
  TRY(db::conn_execute(c, "DELETE FROM sale_payment_splits WHERE sale_id=?1", {sale_id}));
  TRY(db::conn_execute(c, "DELETE FROM sale_items WHERE sale_id=?1", {sale_id}));
  TRY(db::conn_execute(c, "DELETE FROM sales WHERE id=?1", {sale_id}));

  std::string details = fmt::format("Deleted sale {} (total {}) into deleted-sales history row {}", sale_id,
                                    deleted.total_amount, *deleted.id);
  if (deletion.reason) details += ": " + *deletion.reason;
  TRY(accounts::insert_audit_log_entry(c,
                                       {.action = "sale.deleted",
                                        .user = deletion.actor,
                                        .details = details,
                                        .entity_type = "sale",
                                        .entity_id = std::to_string(sale_id),
                                        .old_value = std::nullopt,
                                        .new_value = std::to_string(*deleted.id),
                                        .severity = "high"},
                                       deletion.now));
  if (before_commit) TRY(before_commit(c));
  TRY(tx.commit());
  deleted.deleted_at = local_time_text(deletion.now);
  return deleted;
}

Result<RestoredSale> db_restore_sale(db::Database& db, std::int64_t deleted_sale_id, std::string_view actor,
                                     std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const auto row = TRY(db::query_row(c, "SELECT " + std::string(kDeletedSaleColumns) + " " + std::string(kHistoryRow),
                                     {deleted_sale_id}, read_deleted_sale_row));
  // A cancelled kitchen order keeps only [product_id, quantity] pairs: it
  // cannot come back as the sale it was, and its stock went back already.
  if (row.device_id == "kitchen" &&
      json::from_text<std::vector<std::pair<std::int64_t, std::int32_t>>>(row.items_json))
    return db::sql_invalid_input_error_copy("A cancelled kitchen order cannot be restored");
  const auto lines = json::from_text<std::vector<SaleItem>>(row.items_json).value_or(std::vector<SaleItem>{});

  RestoredSale restored;
  restored.timestamp = local_time_text(now);
  restored.device_id = row.device_id;
  restored.total_amount = row.total_amount;
  restored.items_count = row.items_count;

  auto tx = TRY(db::Transaction::immediate(c));
  TRY(db::conn_execute(c, kInsertRestoredSale,
                       {restored.timestamp, restored.device_id, restored.total_amount,
                        db::amount_to_cents(restored.total_amount), restored.items_count}));
  restored.id = db::last_insert_rowid(c);
  for (const auto& line : lines) {
    TRY(db::conn_execute(c, kInsertRestoredLine,
                         {restored.id, line.product_id, line.barcode, line.product_name, line.quantity,
                          line.unit_price, db::amount_to_cents(line.unit_price), line.subtotal,
                          db::amount_to_cents(line.subtotal), line.variant_id, line.batch_id}));
    TRY(take_line_again(c, line, db::last_insert_rowid(c)));
  }
  TRY(db::conn_execute(c, "DELETE FROM deleted_sales_history WHERE id=?1", {deleted_sale_id}));
  TRY(accounts::insert_audit_log_entry(
      c,
      {.action = "sale.restored",
       .user = std::string(actor),
       .details = fmt::format("Restored deleted sale {} as sale {}", row.original_sale_id, restored.id),
       .entity_type = "sale",
       .entity_id = std::to_string(restored.id),
       .old_value = std::to_string(row.original_sale_id),
       .new_value = std::to_string(restored.id),
       .severity = "medium"},
      now));
  TRY(tx.commit());
  return restored;
}

Result<void> db_assign_sale_to_user(db::Database& db, std::int64_t sale_id, std::int64_t cashier_id,
                                    std::string_view actor, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto previous =
      TRY(db::query_optional_row(c, "SELECT cashier_id FROM sales WHERE id = ?1", {sale_id}, db::read_optional_int64));
  if (!previous) return db::sql_invalid_input_error_copy(fmt::format("assign_sale_to_user: sale {} not found", sale_id));
  struct Target {
    std::string name;
    bool active = false;
  };
  const auto target = TRY(db::query_optional_row(c, "SELECT name, active FROM users WHERE id = ?1", {cashier_id},
                                                 [](const db::Row& row) -> Result<Target> {
                                                   return Target{TRY(row.get_text(0)), TRY(row.get_bool(1))};
                                                 }));
  if (!target)
    return db::sql_invalid_input_error_copy(
        fmt::format("assign_sale_to_user: target cashier {} not found", cashier_id));
  if (!target->active)
    return db::sql_invalid_input_error_copy(
        fmt::format("assign_sale_to_user: target cashier {} ({}) is inactive", cashier_id, target->name));
  TRY(db::conn_execute(c, "UPDATE sales SET cashier_id = ?1, is_unattributed = 0 WHERE id = ?2",
                       {cashier_id, sale_id}));
  TRY(accounts::insert_audit_log_entry(
      c,
      {.action = "sale.reassigned",
       .user = std::string(actor),
       .details = fmt::format("Reassigned sale {} to cashier '{}'", sale_id, target->name),
       .entity_type = "sale",
       .entity_id = std::to_string(sale_id),
       .old_value = *previous ? std::to_string(**previous) : std::string("null"),
       .new_value = std::to_string(cashier_id),
       .severity = "medium"},
      now));
  return tx.commit();
}

Result<std::vector<DeletedSale>> db_get_deleted_sales_history(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT " + std::string(kDeletedSaleColumns) +
                            " FROM deleted_sales_history ORDER BY deleted_at DESC, id DESC",
                        {}, read_deleted_sale_row);
}

}  // namespace pos::sales
