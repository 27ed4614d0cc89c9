#include "restaurant/counter_kitchen_store.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "base/log.hpp"
#include "checkout/tender_stages.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "restaurant/floor_table_store.hpp"
#include "restaurant/kitchen_order_rows.hpp"
#include "restaurant/order_lifecycle_store.hpp"

namespace pos::restaurant {
namespace {

using checkout::SaleItem;

constexpr std::string_view kLogTarget = "app_lib::database";

// The kitchen list holds at most this many orders, the head of the queue.
constexpr int kKitchenQueueLimit = 500;

constexpr std::string_view kInsertKitchenSale =
    "INSERT INTO sales (device_id, total_amount, total_amount_cents, items_count, table_number, order_type, "
    "order_notes, kitchen_status, payment_status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'pending', 'unpaid')";
constexpr std::string_view kProductForKitchen =
    "SELECT category, prep_time, COALESCE(product_type, ''), COALESCE(requires_prescription, 0), "
    "COALESCE(is_controlled, 0), CASE WHEN cost_price_cents IS NOT NULL THEN cost_price_cents "
    "WHEN cost_price IS NOT NULL THEN CAST(ROUND(cost_price * 100) AS INTEGER) ELSE 0 END "
    "FROM products WHERE id = ?1";
constexpr std::string_view kInsertKitchenLine =
    "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, unit_price_cents, "
    "subtotal, subtotal_cents, cost_price_cents_at_sale, item_notes, item_status, category, prep_time) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 'pending', ?12, ?13)";
constexpr std::string_view kTakeStock =
    "UPDATE products SET stock_quantity = stock_quantity - ?1 "
    "WHERE id = ?2 AND stock_quantity - COALESCE(reserved_qty, 0) >= ?1";
constexpr std::string_view kPutStockBack = "UPDATE products SET stock_quantity = stock_quantity + ?1 WHERE id = ?2";

constexpr std::string_view kPaymentStatus = "SELECT COALESCE(payment_status, 'unpaid') FROM sales WHERE id = ?1";
constexpr std::string_view kLineStock = "SELECT product_id, quantity FROM sale_items WHERE sale_id = ?1 ORDER BY id";
struct SaleHeader {
  std::string timestamp;
  std::int64_t total_cents = 0;
  std::optional<std::string> table_number;
};
constexpr std::string_view kSaleHeader =
    "SELECT COALESCE(timestamp, ''), CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
    "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END, table_number FROM sales WHERE id = ?1";
constexpr std::string_view kOtherUnpaidOnTable =
    "SELECT COUNT(*) FROM sales WHERE table_number = ?1 AND payment_status = 'unpaid' AND id != ?2";
constexpr std::string_view kArchiveKitchenSale =
    "INSERT INTO deleted_sales_history (original_sale_id, sale_timestamp, device_id, total_amount, "
    "total_amount_cents, items_count, items_json, deleted_reason) VALUES (?1, ?2, 'kitchen', ?3, ?4, ?5, ?6, ?7)";
constexpr std::string_view kCloseLinkedOrders =
    "UPDATE restaurant_orders SET service_status = 'closed', deleted_at = datetime('now'), "
    "voided_at = datetime('now'), updated_at = datetime('now'), void_reason = ?1 "
    "WHERE legacy_sale_id = ?2 AND deleted_at IS NULL";

struct LineStock {
  std::int64_t product_id = 0;
  std::int32_t quantity = 0;
};
Result<LineStock> read_line_stock(const db::Row& row) {
  return LineStock{TRY(row.get_int64(0)), TRY(row.get_int32(1))};
}

std::string optional_debug(const std::optional<std::string>& text) {
  return text ? fmt::format("Some(\"{}\")", *text) : std::string("None");
}

bool is_blank(const std::optional<std::string>& text) { return !text || db::trim_unicode(*text).empty(); }

// Lines a kitchen order cannot carry: they need the full checkout.
bool needs_direct_checkout(const SaleItem& line) {
  return line.variant_id || line.phone_registration_id || line.mutuelle_coverage_percent ||
         (line.serials && !line.serials->empty()) || !is_blank(line.batch_id) || !is_blank(line.imei) ||
         !is_blank(line.serial_number);
}

std::optional<std::string> note_for(const std::vector<ItemNote>& notes, std::string_view barcode) {
  for (const auto& [key, note] : notes)
    if (key == barcode) return note;
  return std::nullopt;
}

struct KitchenProduct {
  std::optional<std::string> category;
  std::optional<std::int64_t> prep_time;
  std::string product_type;
  std::int64_t requires_prescription = 0;
  std::int64_t is_controlled = 0;
  std::int64_t cost_cents = 0;
};
Result<KitchenProduct> read_kitchen_product(const db::Row& row) {
  return KitchenProduct{TRY(row.get_optional_text(0)), TRY(row.get_optional_int64(1)), TRY(row.get_text(2)),
                        TRY(row.get_int64(3)),         TRY(row.get_int64(4)),          TRY(row.get_int64(5))};
}

Result<void> insert_kitchen_line(db::Connection& c, std::int64_t sale_id, const SaleItem& line,
                                 const std::vector<ItemNote>& notes) {
  if (needs_direct_checkout(line))
    return std::unexpected(db::invalid_parameter_error(fmt::format(
        "Kitchen orders only support simple restaurant items; '{}' needs direct checkout", line.product_name)));
  const auto note = note_for(notes, line.barcode);
  const auto product = TRY(db::query_row(c, kProductForKitchen, {line.product_id}, read_kitchen_product));
  if (product.product_type == "prepaid_voucher" || product.requires_prescription == 1 || product.is_controlled == 1)
    return std::unexpected(db::invalid_parameter_error(fmt::format(
        "Kitchen orders only support restaurant-prep items; '{}' needs direct checkout", line.product_name)));
  TRY(db::conn_execute(c, kInsertKitchenLine,
                       {sale_id, line.product_id, line.barcode, line.product_name, line.quantity, line.unit_price,
                        db::amount_to_cents(line.unit_price), line.subtotal, db::amount_to_cents(line.subtotal),
                        product.cost_cents, note, product.category, product.prep_time}));
  if (TRY(db::conn_execute(c, kTakeStock, {line.quantity, line.product_id})) != 1)
    return std::unexpected(db::invalid_parameter_error(
        fmt::format("Insufficient stock or missing product for '{}'", line.product_name)));
  return {};
}

// A paid sale is not a kitchen order to cancel; like a missing one, it is
// the no-row failure.
Result<void> require_unpaid(db::Connection& c, std::int64_t sale_id) {
  if (TRY(db::query_row(c, kPaymentStatus, {sale_id}, db::read_text)) == "paid")
    return std::unexpected(db::no_rows_error());
  return {};
}

Result<void> put_stock_back(db::Connection& c, std::int64_t product_id, std::int32_t quantity) {
  TRY(db::conn_execute(c, kPutStockBack, {quantity, product_id}));
  return {};
}

// The end of a cancelled order whose stock is already back: its table is
// freed when no other unpaid order holds it, the order as it stood (`lines`)
// goes to the deleted-sales history, its rows are deleted and the restaurant
// orders linked to it are closed.
Result<void> remove_cancelled_sale(db::Connection& c, std::int64_t sale_id, const std::vector<LineStock>& lines,
                                   const std::optional<std::string>& reason) {
  const auto header = TRY(db::query_row(c, kSaleHeader, {sale_id}, [](const db::Row& row) -> Result<SaleHeader> {
    return SaleHeader{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_optional_text(2))};
  }));
  if (header.table_number &&
      TRY(db::query_row(c, kOtherUnpaidOnTable, {*header.table_number, sale_id}, db::read_int64)) == 0)
    TRY(release_occupied_tables(c, *header.table_number));

  std::vector<std::pair<std::int64_t, std::int32_t>> pairs;
  for (const auto& line : lines) pairs.emplace_back(line.product_id, line.quantity);
  const std::string stored_reason = reason.value_or(std::string(kDefaultCancelReason));
  TRY(db::conn_execute(c, kArchiveKitchenSale,
                       {sale_id, header.timestamp, db::cents_to_amount(header.total_cents), header.total_cents,
                        static_cast<std::int64_t>(lines.size()), kitchen_items_json(pairs), stored_reason}));
  TRY(db::conn_execute(c, "DELETE FROM sale_items WHERE sale_id = ?1", {sale_id}));
  TRY(db::conn_execute(c, "DELETE FROM sales WHERE id = ?1", {sale_id}));
  TRY(db::conn_execute(c, kCloseLinkedOrders, {stored_reason, sale_id}));
  return {};
}

std::string kitchen_list_sql(bool filtered) {
  const std::string columns =
      "SELECT " + std::string(kKitchenOrderColumns) + ", " + std::string(kOrderItemRowColumns) +
      " FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id WHERE s.id IN (SELECT id FROM sales ";
  // The sale id follows the time so that two orders taken in the same second
  // never interleave their lines.
  if (filtered)
    return columns + "WHERE kitchen_status = ?1 ORDER BY timestamp ASC, id ASC LIMIT " +
           std::to_string(kKitchenQueueLimit) + ") ORDER BY s.timestamp ASC, s.id ASC, si.id ASC";
  const std::string rank =
      "CASE {0}kitchen_status WHEN 'pending' THEN 1 WHEN 'preparing' THEN 2 WHEN 'ready' THEN 3 "
      "WHEN 'served' THEN 4 ELSE 5 END";
  return columns + "WHERE kitchen_status IN ('pending', 'preparing', 'ready', 'served') ORDER BY " +
         fmt::format(fmt::runtime(rank), "") + ", timestamp ASC, id ASC LIMIT " + std::to_string(kKitchenQueueLimit) +
         ") ORDER BY " + fmt::format(fmt::runtime(rank), "s.") + ", s.timestamp ASC, s.id ASC, si.id ASC";
}

}  // namespace

Result<std::int64_t> db_create_kitchen_order(db::Database& db, const NewKitchenOrder& order) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  if (order.lines.empty())
    return std::unexpected(db::invalid_parameter_error("Kitchen order must contain at least one item"));
  std::int64_t items_count = 0;
  for (const auto& line : order.lines) {
    if (line.quantity < 1)
      return std::unexpected(db::invalid_parameter_error(
          fmt::format("Invalid quantity {} for product '{}'", line.quantity, line.product_name)));
    items_count += line.quantity;
  }
  if (items_count > std::numeric_limits<std::int32_t>::max())
    return std::unexpected(db::invalid_parameter_error("Kitchen order holds too many items"));

  auto tx = TRY(db::Transaction::immediate(c));
  const std::int64_t total_cents = TRY(checkout::check_sale_line_amounts(c, order.lines));
  const double total_amount = db::cents_to_amount(total_cents);
  TRY(db::conn_execute(c, kInsertKitchenSale,
                       {order.device_id, total_amount, total_cents, items_count, order.table_number,
                        order.order_type, order.order_notes}));
  const std::int64_t sale_id = db::last_insert_rowid(c);
  for (const auto& line : order.lines) TRY(insert_kitchen_line(c, sale_id, line, order.item_notes));
  TRY(tx.commit());
  log::target(kLogTarget)
      ->info("Kitchen order created: {} items, total MAD {}, table: {}", items_count, total_amount,
             optional_debug(order.table_number));
  return sale_id;
}

Result<std::vector<KitchenOrder>> db_get_kitchen_orders(db::Database& db,
                                                        const std::optional<std::string>& status_filter) {
  auto guard = TRY(db.conn());
  auto rows = status_filter
                  ? TRY(db::query_rows(*guard, kitchen_list_sql(true), {*status_filter}, read_kitchen_order_line_row))
                  : TRY(db::query_rows(*guard, kitchen_list_sql(false), {}, read_kitchen_order_line_row));
  return group_kitchen_order_lines(std::move(rows));
}

Result<void> db_cancel_kitchen_sale(db::Database& db, std::int64_t sale_id, const std::optional<std::string>& reason) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(require_unpaid(c, sale_id));
  const auto lines = TRY(db::query_rows(c, kLineStock, {sale_id}, read_line_stock));
  for (const auto& line : lines) TRY(put_stock_back(c, line.product_id, line.quantity));
  TRY(remove_cancelled_sale(c, sale_id, lines, reason));
  TRY(tx.commit());
  log::target(kLogTarget)
      ->info("Kitchen order #{} cancelled: {} items, stock restored. Reason: {}", sale_id, lines.size(),
             optional_debug(reason));
  return {};
}

Result<KitchenOrderKind> parse_kitchen_order_kind(std::string_view text) {
  if (text == "sale") return KitchenOrderKind::Sale;
  if (text == "restaurant_order") return KitchenOrderKind::RestaurantOrder;
  return std::unexpected(db::invalid_parameter_error(fmt::format("Unknown order kind '{}'", text)));
}

Result<void> db_cancel_kitchen_order(db::Database& db, KitchenOrderKind kind, std::int64_t id,
                                     const std::optional<std::string>& reason,
                                     const UnlinkedOrderCancel& cancel_unlinked) {
  if (kind == KitchenOrderKind::Sale) return db_cancel_kitchen_sale(db, id, reason);
  std::optional<std::int64_t> linked_sale;
  {
    auto guard = TRY(db.conn());
    const auto order = TRY(db::query_optional_row(
        *guard, "SELECT legacy_sale_id FROM restaurant_orders WHERE id = ?1 AND deleted_at IS NULL", {id},
        db::read_optional_int64));
    if (!order) return std::unexpected(db::no_rows_error());
    linked_sale = *order;
  }
  if (linked_sale) return db_cancel_kitchen_sale(db, *linked_sale, reason);
  if (!cancel_unlinked)
    return std::unexpected(db::invalid_parameter_error("restaurant order cancellation is not available"));
  auto guard = TRY(db.conn());
  auto done = cancel_unlinked(*guard, id, reason);
  if (!done) return std::unexpected(db::invalid_parameter_error(done.error().message));
  return {};
}

Result<void> db_partial_cancel_kitchen_items(db::Database& db, std::int64_t sale_id,
                                             const std::vector<KitchenLineCancel>& cancellations,
                                             const std::optional<std::string>& reason) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  TRY(require_unpaid(c, sale_id));
  // The order as it stands, kept for the history should no line be left.
  const auto before = TRY(db::query_rows(c, kLineStock, {sale_id}, read_line_stock));

  std::int64_t removed_units = 0;
  std::int64_t removed_cents = 0;
  for (const auto& [line_id, requested] : cancellations) {
    struct Line {
      std::int64_t product_id;
      std::int32_t quantity;
      std::int64_t unit_cents;
    };
    const auto line = TRY(db::query_row(
        c,
        "SELECT product_id, quantity, CASE WHEN unit_price_cents != 0 OR unit_price = 0 THEN unit_price_cents "
        "ELSE CAST(ROUND(unit_price * 100) AS INTEGER) END FROM sale_items WHERE id = ?1 AND sale_id = ?2",
        {line_id, sale_id}, [](const db::Row& row) -> Result<Line> {
          return Line{TRY(row.get_int64(0)), TRY(row.get_int32(1)), TRY(row.get_int64(2))};
        }));
    const std::int32_t cancelled = std::min(requested, line.quantity);
    if (cancelled <= 0) continue;
    TRY(put_stock_back(c, line.product_id, cancelled));
    const std::int32_t remainder = line.quantity - cancelled;
    if (remainder > 0) {
      const std::int64_t subtotal_cents = db::round_half_away_saturating(static_cast<double>(line.unit_cents) *
                                                                         static_cast<double>(remainder));
      TRY(db::conn_execute(c, "UPDATE sale_items SET quantity = ?1, subtotal = ?2, subtotal_cents = ?3 WHERE id = ?4",
                           {remainder, db::cents_to_amount(subtotal_cents), subtotal_cents, line_id}));
    } else {
      TRY(db::conn_execute(c, "DELETE FROM sale_items WHERE id = ?1", {line_id}));
    }
    removed_units += cancelled;
    removed_cents = db::round_half_away_saturating(static_cast<double>(removed_cents) +
                                                   static_cast<double>(line.unit_cents) * cancelled);
  }

  const auto left = TRY(db::query_row(c, "SELECT COUNT(*) FROM sale_items WHERE sale_id = ?1", {sale_id},
                                      db::read_int64));
  if (left == 0) {
    TRY(remove_cancelled_sale(c, sale_id, before, reason));
    TRY(tx.commit());
    log::target(kLogTarget)
        ->info("Kitchen order #{} fully cancelled via partial cancel (all items removed). Reason: {}", sale_id,
               optional_debug(reason));
    return {};
  }
  TRY(db::conn_execute(
      c,
      "UPDATE sales SET total_amount_cents = t.cents, total_amount = t.cents / 100.0, items_count = t.units "
      "FROM (SELECT COALESCE(SUM(CASE WHEN subtotal_cents != 0 OR subtotal = 0 THEN subtotal_cents "
      "ELSE CAST(ROUND(subtotal * 100) AS INTEGER) END), 0) AS cents, COALESCE(SUM(quantity), 0) AS units "
      "FROM sale_items WHERE sale_id = ?1) AS t WHERE sales.id = ?1",
      {sale_id}));
  TRY(tx.commit());
  log::target(kLogTarget)
      ->info("Kitchen order #{} partial cancel: removed {} items (value {}). Reason: {}", sale_id, removed_units,
             db::cents_to_amount(removed_cents), optional_debug(reason));
  return {};
}

}  // namespace pos::restaurant
