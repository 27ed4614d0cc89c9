// v49: the restaurant and café tables (orders with their money aggregates,
// items with their kitchen state, payments, the event log, table sessions,
// recipes, the waste log, modifier groups and the wait list), then the moves
// of the older data into them (v049_restaurant_import.cpp).
#include "schema/migrations/v026_v049.hpp"
#include "db/schema_steps.hpp"

namespace pos::db {
namespace {

constexpr std::string_view kOrders = R"(CREATE TABLE IF NOT EXISTS restaurant_orders (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    table_id INTEGER REFERENCES floor_tables(id) ON DELETE RESTRICT,
    table_session_id INTEGER,
    server_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
    server_name_at_creation TEXT,
    guest_count INTEGER NOT NULL DEFAULT 1,
    order_type TEXT NOT NULL DEFAULT 'dine_in' CHECK (order_type IN ('dine_in', 'takeout', 'delivery')),
    service_status TEXT NOT NULL DEFAULT 'new'
        CHECK (service_status IN ('new', 'sent_to_kitchen', 'preparing', 'ready', 'served', 'closed')),
    payment_status TEXT NOT NULL DEFAULT 'unpaid'
        CHECK (payment_status IN ('unpaid', 'partial', 'paid', 'void', 'refunded')),
    currency TEXT NOT NULL DEFAULT 'MAD',
    subtotal_cents INTEGER NOT NULL DEFAULT 0,
    discount_cents INTEGER NOT NULL DEFAULT 0,
    tax_cents INTEGER NOT NULL DEFAULT 0,
    service_charge_cents INTEGER NOT NULL DEFAULT 0,
    tip_cents INTEGER NOT NULL DEFAULT 0,
    total_cents INTEGER NOT NULL DEFAULT 0,
    paid_cents INTEGER NOT NULL DEFAULT 0,
    balance_cents INTEGER NOT NULL DEFAULT 0,
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    sent_to_kitchen_at TEXT,
    ready_at TEXT,
    served_at TEXT,
    closed_at TEXT,
    voided_at TEXT,
    void_reason TEXT,
    legacy_sale_id INTEGER UNIQUE,
    created_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    deleted_at TEXT
))";

constexpr std::string_view kOrderItems = R"(CREATE TABLE IF NOT EXISTS restaurant_order_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL REFERENCES restaurant_orders(id) ON DELETE CASCADE,
    product_id INTEGER REFERENCES products(id) ON DELETE SET NULL,
    barcode TEXT NOT NULL,
    name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit_price_cents INTEGER NOT NULL,
    discount_cents INTEGER NOT NULL DEFAULT 0,
    tax_cents INTEGER NOT NULL DEFAULT 0,
    service_charge_cents INTEGER NOT NULL DEFAULT 0,
    total_cents INTEGER NOT NULL,
    modifiers_json TEXT NOT NULL DEFAULT '[]',
    course INTEGER NOT NULL DEFAULT 0,
    station TEXT,
    kitchen_status TEXT NOT NULL DEFAULT 'pending'
        CHECK (kitchen_status IN ('pending', 'preparing', 'ready', 'served', 'voided', 'comped')),
    fired_at TEXT,
    ready_at TEXT,
    served_at TEXT,
    voided_at TEXT,
    void_reason TEXT,
    comp_reason TEXT,
    comp_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
    seat_number INTEGER,
    legacy_sale_item_id INTEGER UNIQUE,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now'))
))";

constexpr std::string_view kPayments = R"(CREATE TABLE IF NOT EXISTS restaurant_payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL REFERENCES restaurant_orders(id) ON DELETE RESTRICT,
    method TEXT NOT NULL
        CHECK (method IN ('cash', 'card', 'mobile', 'gift_card', 'credit', 'house_account', 'check')),
    amount_cents INTEGER NOT NULL,
    tip_cents INTEGER NOT NULL DEFAULT 0,
    change_cents INTEGER NOT NULL DEFAULT 0,
    gift_card_id INTEGER REFERENCES gift_cards(id) ON DELETE SET NULL,
    credit_customer_id INTEGER,
    split_payment_id INTEGER,
    reversal_of_payment_id INTEGER REFERENCES restaurant_payments(id) ON DELETE SET NULL,
    captured_at TEXT NOT NULL DEFAULT (datetime('now')),
    voided_at TEXT,
    actor_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
    notes TEXT
))";

constexpr std::string_view kOrderEvents = R"(CREATE TABLE IF NOT EXISTS restaurant_order_events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    order_id INTEGER NOT NULL REFERENCES restaurant_orders(id) ON DELETE CASCADE,
    event_type TEXT NOT NULL CHECK (event_type IN (
        'order_opened', 'items_added', 'items_removed', 'sent_to_kitchen', 'fired', 'kitchen_ready', 'served',
        'comp_applied', 'void_partial', 'void_full', 'payment_authorized', 'payment_captured', 'payment_reversed',
        'table_closed', 'refund_issued', 'order_reopened', 'table_transferred', 'tables_merged', 'tables_split',
        'recipe_deduction_applied', 'recipe_deduction_reversed', 'service_charge_overridden')),
    event_payload_json TEXT NOT NULL DEFAULT '{}',
    actor_user_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
    actor_role TEXT,
    actor_name_at_event TEXT,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))";

constexpr std::string_view kTableSessions = R"(CREATE TABLE IF NOT EXISTS table_sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    table_id INTEGER NOT NULL REFERENCES floor_tables(id) ON DELETE RESTRICT,
    restaurant_order_id INTEGER REFERENCES restaurant_orders(id) ON DELETE SET NULL,
    server_id INTEGER REFERENCES users(id) ON DELETE SET NULL,
    guest_count INTEGER NOT NULL DEFAULT 1,
    opened_at TEXT NOT NULL DEFAULT (datetime('now')),
    closed_at TEXT,
    transferred_from_session_id INTEGER REFERENCES table_sessions(id) ON DELETE SET NULL,
    merged_from_session_ids_json TEXT NOT NULL DEFAULT '[]',
    reservation_id INTEGER REFERENCES reservations(id) ON DELETE SET NULL,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))";

constexpr std::string_view kRecipes = R"(CREATE TABLE IF NOT EXISTS recipes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_barcode TEXT NOT NULL UNIQUE,
    product_name TEXT NOT NULL,
    yield_quantity REAL NOT NULL DEFAULT 1,
    yield_unit TEXT,
    prep_time_minutes INTEGER NOT NULL DEFAULT 0,
    instructions TEXT NOT NULL DEFAULT '',
    total_cost_cents INTEGER NOT NULL DEFAULT 0,
    food_cost_percent REAL NOT NULL DEFAULT 0,
    legacy_id TEXT UNIQUE,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    updated_at TEXT NOT NULL DEFAULT (datetime('now')),
    deleted_at TEXT
))";

constexpr std::string_view kRecipeIngredients = R"(CREATE TABLE IF NOT EXISTS recipe_ingredients (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    recipe_id INTEGER NOT NULL REFERENCES recipes(id) ON DELETE CASCADE,
    product_barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    quantity REAL NOT NULL,
    unit TEXT,
    cost_per_unit_cents INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
))";

constexpr std::string_view kWasteLog = R"(CREATE TABLE IF NOT EXISTS waste_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_barcode TEXT NOT NULL,
    product_name TEXT NOT NULL,
    category TEXT,
    quantity REAL NOT NULL,
    unit_cost_cents INTEGER NOT NULL,
    total_cost_cents INTEGER NOT NULL,
    reason TEXT NOT NULL,
    notes TEXT,
    batch_internal_id INTEGER REFERENCES product_batches(id) ON DELETE SET NULL,
    legacy_id TEXT UNIQUE,
    recorded_by INTEGER REFERENCES users(id) ON DELETE SET NULL,
    recorded_at TEXT NOT NULL DEFAULT (datetime('now'))
))";

constexpr std::string_view kModifierGroups = R"(CREATE TABLE IF NOT EXISTS modifier_groups (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    public_id TEXT NOT NULL UNIQUE,
    name TEXT NOT NULL,
    selection_type TEXT NOT NULL CHECK (selection_type IN ('single', 'multiple')),
    is_required INTEGER NOT NULL DEFAULT 0,
    min_selections INTEGER NOT NULL DEFAULT 0,
    max_selections INTEGER,
    created_at TEXT NOT NULL DEFAULT (datetime('now')),
    deleted_at TEXT
))";

constexpr std::string_view kModifiers = R"(CREATE TABLE IF NOT EXISTS modifiers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    group_id INTEGER NOT NULL REFERENCES modifier_groups(id) ON DELETE CASCADE,
    name TEXT NOT NULL,
    price_cents INTEGER NOT NULL DEFAULT 0,
    is_default INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    sort_order INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT
))";

constexpr std::string_view kProductModifierLinks = R"(CREATE TABLE IF NOT EXISTS product_modifier_links (
    product_barcode TEXT NOT NULL,
    group_id INTEGER NOT NULL REFERENCES modifier_groups(id) ON DELETE CASCADE,
    PRIMARY KEY (product_barcode, group_id)
))";

constexpr std::string_view kWaitList = R"(CREATE TABLE IF NOT EXISTS wait_list (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    customer_name TEXT NOT NULL,
    phone TEXT,
    party_size INTEGER NOT NULL,
    quoted_minutes INTEGER,
    added_at TEXT NOT NULL DEFAULT (datetime('now')),
    seated_at TEXT,
    removed_at TEXT,
    linked_reservation_id INTEGER REFERENCES reservations(id) ON DELETE SET NULL,
    notes TEXT
))";

Result<void> create_order_tables(Connection& c) {
  TRY(run_required(c, kOrders));
  // A table carries at most one open order.
  TRY(run_required(c, R"(CREATE UNIQUE INDEX IF NOT EXISTS idx_restaurant_orders_active_table
    ON restaurant_orders(table_id)
    WHERE payment_status IN ('unpaid', 'partial') AND service_status <> 'closed'
      AND deleted_at IS NULL AND table_id IS NOT NULL)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_restaurant_orders_status "
                   "ON restaurant_orders(service_status, payment_status, deleted_at)"));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_restaurant_orders_server ON restaurant_orders(server_id, opened_at)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_restaurant_orders_legacy ON restaurant_orders(legacy_sale_id) "
                   "WHERE legacy_sale_id IS NOT NULL"));

  TRY(run_required(c, kOrderItems));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_restaurant_order_items_order_id ON restaurant_order_items(order_id)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_restaurant_order_items_status "
                   "ON restaurant_order_items(kitchen_status, course) "
                   "WHERE kitchen_status IN ('pending', 'preparing', 'ready')"));

  TRY(run_required(c, kPayments));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_restaurant_payments_order_id ON restaurant_payments(order_id)"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_restaurant_payments_reversal "
                   "ON restaurant_payments(reversal_of_payment_id) WHERE reversal_of_payment_id IS NOT NULL"));

  TRY(run_required(c, kOrderEvents));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_restaurant_order_events_order_id "
                   "ON restaurant_order_events(order_id, created_at)"));

  TRY(run_required(c, kTableSessions));
  // One open session per table.
  TRY(run_required(c,
                   "CREATE UNIQUE INDEX IF NOT EXISTS idx_table_sessions_active ON table_sessions(table_id) "
                   "WHERE closed_at IS NULL"));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_table_sessions_order ON table_sessions(restaurant_order_id) "
                   "WHERE restaurant_order_id IS NOT NULL"));
  return {};
}

Result<void> create_kitchen_and_floor_tables(Connection& c) {
  TRY(run_required(c, kRecipes));
  TRY(run_required(c, kRecipeIngredients));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_recipe_ingredients_recipe ON recipe_ingredients(recipe_id)"));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_recipe_ingredients_product ON recipe_ingredients(product_barcode)"));

  TRY(run_required(c, kWasteLog));
  TRY(run_tolerant(
      c, "CREATE INDEX IF NOT EXISTS idx_waste_log_product ON waste_log(product_barcode, recorded_at DESC)"));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_waste_log_recorded ON waste_log(recorded_at DESC)"));

  TRY(run_required(c, kModifierGroups));
  TRY(run_required(c, kModifiers));
  TRY(run_tolerant(c, "CREATE INDEX IF NOT EXISTS idx_modifiers_group ON modifiers(group_id, sort_order)"));
  TRY(run_required(c, kProductModifierLinks));

  TRY(run_required(c, kWaitList));
  TRY(run_tolerant(c,
                   "CREATE INDEX IF NOT EXISTS idx_wait_list_active ON wait_list(added_at) "
                   "WHERE removed_at IS NULL AND seated_at IS NULL"));
  return {};
}

}  // namespace

Result<void> migration_v49(Connection& c) {
  TRY(create_order_tables(c));
  TRY(create_kitchen_and_floor_tables(c));
  TRY(backfill_restaurant_orders(c));
  TRY(import_settings_restaurant_data(c));
  return {};
}

}  // namespace pos::db
