// v49: the restaurant sales of older versions (sales with a table number, an
// order type or a kitchen state) become orders and order items. The sales
// themselves stay as they are.
#include "schema/migrations/v026_v049.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {
namespace {

// The server is looked up in `users` rather than copied: a sale whose cashier
// account is gone gets no server (what ON DELETE SET NULL would have left),
// instead of a foreign-key failure that would stop the whole backfill. The
// name at creation is the account's name, since sales keep no name of their own.
constexpr std::string_view kBackfillOrders = R"(INSERT OR IGNORE INTO restaurant_orders (
    public_id, table_id, server_id, server_name_at_creation, guest_count, order_type, service_status,
    payment_status, currency, subtotal_cents, discount_cents, tax_cents, tip_cents, total_cents, paid_cents,
    balance_cents, opened_at, sent_to_kitchen_at, ready_at, served_at, closed_at, legacy_sale_id, created_by)
SELECT
    printf('rorder_%d', s.id),
    ft.id,
    (SELECT u.id FROM users u WHERE u.id = s.cashier_id),
    (SELECT u.name FROM users u WHERE u.id = s.cashier_id),
    1,
    COALESCE(s.order_type, 'dine_in'),
    CASE
        WHEN s.kitchen_status = 'completed' AND s.payment_status = 'paid' THEN 'closed'
        WHEN s.kitchen_status = 'served' THEN 'served'
        WHEN s.kitchen_status = 'ready' THEN 'ready'
        WHEN s.kitchen_status = 'preparing' THEN 'preparing'
        WHEN s.kitchen_status = 'pending' THEN 'sent_to_kitchen'
        ELSE 'new'
    END,
    COALESCE(s.payment_status, 'unpaid'),
    'MAD',
    COALESCE(s.subtotal_cents, 0),
    COALESCE(s.discount_amount_cents, 0),
    COALESCE(s.tax_amount_cents, 0),
    COALESCE(s.tip_amount_cents, 0),
    COALESCE(s.total_amount_cents, 0),
    CASE WHEN COALESCE(s.payment_status, 'unpaid') = 'paid' THEN COALESCE(s.total_amount_cents, 0) ELSE 0 END,
    CASE WHEN COALESCE(s.payment_status, 'unpaid') = 'paid' THEN 0 ELSE COALESCE(s.total_amount_cents, 0) END,
    s.timestamp,
    s.started_at,
    s.ready_at,
    s.served_at,
    CASE WHEN s.kitchen_status = 'completed' AND s.payment_status = 'paid' THEN s.timestamp ELSE NULL END,
    s.id,
    (SELECT u.id FROM users u WHERE u.id = s.cashier_id)
FROM sales s
LEFT JOIN floor_tables ft ON ft.number = s.table_number
WHERE s.order_type IS NOT NULL
   OR s.table_number IS NOT NULL
   OR (s.kitchen_status IS NOT NULL AND s.kitchen_status <> 'completed')
ORDER BY s.id)";

// A line whose product was deleted keeps its barcode and name without the
// product link, for the same reason as the server above.
constexpr std::string_view kBackfillItems = R"(INSERT OR IGNORE INTO restaurant_order_items (
    order_id, product_id, barcode, name, quantity, unit_price_cents, total_cents, modifiers_json, course,
    kitchen_status, legacy_sale_item_id)
SELECT
    ro.id,
    (SELECT p.id FROM products p WHERE p.id = si.product_id),
    si.barcode,
    si.product_name,
    si.quantity,
    CASE WHEN si.unit_price_cents <> 0 OR si.unit_price = 0 THEN si.unit_price_cents
         ELSE CAST(ROUND(si.unit_price * 100) AS INTEGER) END,
    CASE WHEN si.subtotal_cents <> 0 OR si.subtotal = 0 THEN si.subtotal_cents
         ELSE CAST(ROUND(si.subtotal * 100) AS INTEGER) END,
    '[]',
    0,
    CASE WHEN si.item_status IN ('preparing', 'ready', 'served') THEN si.item_status ELSE 'pending' END,
    si.id
FROM sale_items si
JOIN restaurant_orders ro ON ro.legacy_sale_id = si.sale_id
ORDER BY si.id)";

}  // namespace

// Rows that break a UNIQUE or CHECK rule (a sale backfilled before, a second
// open order on one table, a status outside the lists) are skipped one by one
// and their sales stay; a failure of a statement as a whole that an older
// schema explains is skipped too, and any other failure stops the migration.
Result<void> backfill_restaurant_orders(Connection& c) {
  TRY(run_tolerant(c, kBackfillOrders));
  TRY(run_tolerant(c, kBackfillItems));
  return {};
}

}  // namespace pos::db
