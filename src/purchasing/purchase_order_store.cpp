#include "purchasing/purchase_order_store.hpp"

#include "db/statement.hpp"

namespace pos::purchasing {

namespace {

constexpr std::string_view kSelectOrder =
    "SELECT id, po_number, supplier_id, supplier_name, status, subtotal_cents, tax_amount_cents, "
    "total_amount_cents, notes, expected_date, created_at, updated_at, received_at, created_by_name, version "
    "FROM purchase_orders WHERE id=?1";

constexpr std::string_view kSelectLines =
    "SELECT id, product_barcode, product_name, quantity_ordered, quantity_received, unit_cost_cents, "
    "quantity_ordered * unit_cost_cents FROM purchase_order_lines WHERE purchase_order_id=?1 ORDER BY line_no";

constexpr std::string_view kSelectStats =
    "SELECT COUNT(*), COALESCE(SUM(status='draft'),0), COALESCE(SUM(status='sent'),0), "
    "COALESCE(SUM(status='partial'),0), COALESCE(SUM(status='received'),0), COALESCE(SUM(status='cancelled'),0), "
    "COALESCE(SUM(CASE WHEN status<>'cancelled' THEN total_amount_cents ELSE 0 END),0) FROM purchase_orders";

Result<PurchaseOrderRecord> read_order_row(const db::Row& row) {
  PurchaseOrderRecord order;
  order.id = TRY(row.get_text(0));
  order.po_number = TRY(row.get_text(1));
  order.supplier_id = TRY(row.get_int64(2));
  order.supplier_name = TRY(row.get_text(3));
  order.status = TRY(row.get_text(4));
  order.subtotal_cents = TRY(row.get_int64(5));
  order.tax_amount_cents = TRY(row.get_int64(6));
  order.total_amount_cents = TRY(row.get_int64(7));
  order.notes = TRY(row.get_text(8));
  order.expected_date = TRY(row.get_text(9));
  order.created_at = TRY(row.get_text(10));
  order.updated_at = TRY(row.get_text(11));
  order.received_at = TRY(row.get_optional_text(12));
  order.created_by = TRY(row.get_text(13));
  order.version = TRY(row.get_int64(14));
  return order;
}

Result<PurchaseOrderLineRecord> read_line_row(const db::Row& row) {
  PurchaseOrderLineRecord line;
  line.id = TRY(row.get_text(0));
  line.product_barcode = TRY(row.get_text(1));
  line.product_name = TRY(row.get_text(2));
  line.quantity_ordered = TRY(row.get_int64(3));
  line.quantity_received = TRY(row.get_int64(4));
  line.unit_cost_cents = TRY(row.get_int64(5));
  line.total_cost_cents = TRY(row.get_int64(6));
  return line;
}

}  // namespace

Result<PurchaseOrderRecord> load_purchase_order(db::Connection& connection, std::string_view id) {
  auto order = TRY(db::query_row(connection, kSelectOrder, {id}, read_order_row));
  order.items = TRY(db::query_rows(connection, kSelectLines, {id}, read_line_row));
  return order;
}

Result<PurchaseOrderStats> purchase_order_stats(db::Connection& connection) {
  return db::query_row(connection, kSelectStats, {}, [](const db::Row& row) -> Result<PurchaseOrderStats> {
    PurchaseOrderStats stats;
    stats.total = TRY(row.get_int64(0));
    stats.draft = TRY(row.get_int64(1));
    stats.sent = TRY(row.get_int64(2));
    stats.partial = TRY(row.get_int64(3));
    stats.received = TRY(row.get_int64(4));
    stats.cancelled = TRY(row.get_int64(5));
    stats.active_value_cents = TRY(row.get_int64(6));
    return stats;
  });
}

}  // namespace pos::purchasing
