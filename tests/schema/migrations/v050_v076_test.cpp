// Migrations v50 to v76 as a whole (each recorded once, a second run of
// every body changes nothing, a failing body leaves nothing behind) and the
// data moves of the workflow, workforce, storage and customer migrations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "v049_database_fixture.hpp"

namespace pos::db {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A shop with some of everything the migrations read.
constexpr const char* kShopSql = R"sql(
  INSERT INTO users (id, name, role) VALUES (1, 'Sara', 'admin'), (2, 'Omar', 'cashier'), (3, 'Omar', 'waiter'),
    (4, 'Lina', 'warehouse');
  INSERT INTO settings VALUES ('role_permissions', '{"2": {"shipments": false, "checkout.discount": true}}');
  INSERT INTO stock_take_sessions (id, session_number, started_at, mode) VALUES
    (1, 'ST-1', '2024-01-01 08:00:00', 'scan'), (2, 'ST-2', '2024-02-01 08:00:00', 'snapshot');
  INSERT INTO stock_take_lines (session_id, barcode, counted_qty, approved) VALUES
    (1, 'A', 0, 0), (2, 'B', 0, 0), (2, 'C', 3, 0), (2, 'D', NULL, 1);
  INSERT INTO inventory_adjustments (adjusted_by) VALUES ('Lina'), ('Omar'), ('lina'), (''), (NULL);
  INSERT INTO stock_takes (started_by) VALUES ('Lina');
  INSERT INTO waste_log (reason, recorded_at, recorded_by) VALUES ('expired', '2024-01-01', 'Lina');
  INSERT INTO customers (customer_id, name, phone, customer_tier) VALUES
    ('C-1', 'Amal', '06 12 34 56 78', 'vip'), ('C-2', 'Badr', '0611111111', 'VIP'), ('C-3', 'Twin A', '0699', 'retail'),
    ('C-4', 'Twin B', '06-99', 'retail'), ('C-5', 'Signs only', '--', 'retail');
  INSERT INTO service_orders (ticket_number, customer_name, customer_phone) VALUES
    (1, 'Amal', '+(06)-12 34-56-78'), (2, 'Twin', '0699'), (3, 'Nobody', '0700'), (4, 'Dots', '06.11.11.11.11'),
    (5, 'Signs', ' - ');
  INSERT INTO products (barcode, name) VALUES ('P1', 'Pen');
  INSERT INTO phone_registrations (purchase_date, seller_name, seller_phone, seller_cin, product_barcode)
    VALUES ('2024-01-01', 'Ali', '0600', 'AB1', 'P1');
)sql";

class Migrations50To76 : public test::V49Database {
 protected:
  void SetUp() override {
    V49Database::SetUp();
    auto g = guard();
    exec(*g, kShopSql);
  }

  // The schema and the rows the migrations write, in a stable order.
  static std::vector<std::string> snapshot(Connection& c) {
    std::vector<std::string> out;
    auto add = [&](const char* sql) {
      auto lines = query_rows(c, sql, {}, read_text).value();
      out.insert(out.end(), lines.begin(), lines.end());
    };
    add("SELECT type || ' ' || name || ' ' || COALESCE(sql, '') FROM sqlite_master "
        "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name");
    add("SELECT 'override ' || user_id || permission || effective FROM user_permission_overrides ORDER BY 1");
    add("SELECT 'branch ' || id || name FROM branches ORDER BY id");
    add("SELECT 'grants ' || COUNT(*) FROM role_permission_grants");
    add("SELECT 'line ' || id || counted || COALESCE(counted_at, '-') FROM stock_take_lines ORDER BY id");
    add("SELECT 'session ' || id || name || last_activity_at FROM stock_take_sessions ORDER BY id");
    add("SELECT 'adjustment ' || id || COALESCE(adjusted_by_user_id, '-') FROM inventory_adjustments ORDER BY id");
    add("SELECT 'cycle ' || id || status FROM phone_acquisition_cycles ORDER BY id");
    add("SELECT 'product ' || barcode || stock_quantity || requires_serial FROM products ORDER BY barcode");
    add("SELECT 'zone ' || id FROM storage_zones ORDER BY id");
    add("SELECT 'customer ' || customer_id || customer_tier || checkout_signal FROM customers ORDER BY id");
    add("SELECT 'order ' || id || COALESCE(customer_id, '-') FROM service_orders ORDER BY id");
    add("SELECT 'user ' || id || COALESCE(branch_id, '-') FROM users ORDER BY id");
    return out;
  }
};

TEST_F(Migrations50To76, EachMigrationIsRecordedOnceInVersionOrder) {
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 76));
  auto versions = query_rows(*g, "SELECT version FROM schema_migrations WHERE version >= 50 ORDER BY version", {}, read_int64).value();
  std::vector<std::int64_t> expected;
  for (std::int64_t v = 50; v <= 76; ++v) expected.push_back(v);
  EXPECT_EQ(versions, expected);
  EXPECT_EQ(stored_version(*g), "76");
  EXPECT_THAT(logs.lines(), Contains("info|Applied schema migration v61 (storage zones and waste recovery tracking)"));
  EXPECT_EQ(query_row(*g, "SELECT description FROM schema_migrations WHERE version = 54", {}, read_text).value(),
            "seed user_permission_overrides from legacy role_permissions blob");
}

TEST_F(Migrations50To76, RunningEveryBodyAgainChangesNothing) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 76));
  auto first = snapshot(*g);
  exec(*g, "DELETE FROM schema_migrations; UPDATE settings SET value = '49' WHERE key = 'db_schema_version'");
  ASSERT_TRUE(migrate_to(*g, 76));
  EXPECT_EQ(snapshot(*g), first);
}

struct FailingBody {
  const char* name;
  const char* older_shape;  // what makes the body fail
  std::int64_t failing;
  const char* table;  // something the failing body made before it failed
  const char* column;
};

class AFailingMigration : public Migrations50To76, public ::testing::WithParamInterface<FailingBody> {};

TEST_P(AFailingMigration, LeavesNoPartOfItsWorkAndStopsTheRun) {
  const auto& c = GetParam();
  auto g = guard();
  exec(*g, c.older_shape);
  test::LogCapture logs;
  ASSERT_FALSE(migrate_to(*g, 76));
  EXPECT_THAT(logs.lines(), Contains(HasSubstr(fmt::format("info|Migration v{} failed, rolling back: ", c.failing))));
  EXPECT_EQ(stored_version(*g), std::to_string(c.failing - 1));
  EXPECT_EQ(scalar_int(*g, "SELECT MAX(version) FROM schema_migrations"), c.failing - 1);
  EXPECT_FALSE(column_exists(*g, c.table, c.column).value());
}

INSTANTIATE_TEST_SUITE_P(
    OlderShapes, AFailingMigration,
    ::testing::Values(
        FailingBody{"SessionsWithoutNumber",
                    "DROP TABLE stock_take_sessions; CREATE TABLE stock_take_sessions "
                    "(id INTEGER PRIMARY KEY, started_at TEXT, mode TEXT)",
                    52, "stock_take_lines", "counted"},
        FailingBody{"ForeignRolesTable", "CREATE TABLE roles (key TEXT PRIMARY KEY)", 55, "branches", "id"},
        FailingBody{"NoSoldImeiLedger", "DROP TABLE sold_imeis", 59, "phone_acquisition_cycles", "id"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Migrations50To76, StockTakeLinesAndSessionsGetTheirWorkflowState) {
  auto g = guard();
  exec(*g, "INSERT INTO stock_take_sessions (id, session_number, started_at, mode) VALUES "
           "(3, 'ST-3', '2024-03-01 08:00:00', 'snapshot'), (4, 'ST-4', '2024-04-01 08:00:00', 'scan');"
           "INSERT INTO stock_take_lines (session_id, barcode, counted_qty) VALUES (3, 'E', 2)");
  ASSERT_TRUE(migrate_to(*g, 51));
  exec(*g, "ALTER TABLE stock_take_sessions ADD COLUMN name TEXT; ALTER TABLE stock_take_sessions ADD COLUMN "
           "last_activity_at TEXT; ALTER TABLE stock_take_lines ADD COLUMN counted_at TEXT;"
           "UPDATE stock_take_sessions SET name = '   ' WHERE id = 1; UPDATE stock_take_sessions SET name = 'Cellar', "
           "last_activity_at = '2024-04-02' WHERE id = 4; UPDATE stock_take_lines SET counted_at = '2024-03-05' "
           "WHERE barcode = 'E'");
  ASSERT_TRUE(migrate_to(*g, 52));
  // Counted: the line of a scan session, the approved line, the line with a
  // count (keeping its own time); not the zero, unapproved line of a snapshot.
  EXPECT_EQ(query_rows(*g, "SELECT barcode || ':' || counted || ':' || COALESCE(counted_at, '-') FROM stock_take_lines "
                           "ORDER BY id", {}, read_text).value(),
            (std::vector<std::string>{"A:1:2024-01-01 08:00:00", "B:0:-", "C:1:2024-02-01 08:00:00",
                                      "D:1:2024-02-01 08:00:00", "E:1:2024-03-05"}));
  EXPECT_EQ(query_rows(*g, "SELECT name || '|' || last_activity_at FROM stock_take_sessions ORDER BY id", {},
                       read_text).value(),
            (std::vector<std::string>{"Stock take ST-1|2024-01-01 08:00:00", "Stock take ST-2|2024-02-01 08:00:00",
                                      "Stock take ST-3|2024-03-01 08:00:00", "Cellar|2024-04-02"}));
}

TEST_F(Migrations50To76, WorkforceAndStockMovementsNamePeopleById) {
  auto g = guard();
  exec(*g, "INSERT INTO inventory_adjustments (adjusted_by) VALUES ('Lina')");
  ASSERT_TRUE(migrate_to(*g, 55));
  exec(*g, "ALTER TABLE inventory_adjustments ADD COLUMN adjusted_by_user_id INTEGER;"
           "UPDATE inventory_adjustments SET adjusted_by_user_id = 1 WHERE id = 6");
  ASSERT_TRUE(migrate_to(*g, 57));
  // Only a name borne by exactly one user, compared exactly, gives an id; a
  // row that already had one keeps it.
  EXPECT_EQ(query_rows(*g, "SELECT COALESCE(CAST(adjusted_by_user_id AS TEXT), '-') FROM inventory_adjustments ORDER BY id", {},
                       read_text).value(),
            (std::vector<std::string>{"4", "-", "-", "-", "-", "1"}));
  EXPECT_EQ(scalar_int(*g, "SELECT started_by_user_id FROM stock_takes"), 4);

  EXPECT_THAT(query_rows(*g, "SELECT name || ':' || code || ':' || is_default FROM branches", {}, read_text).value(),
              ElementsAre("Main:MAIN:1"));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM users WHERE branch_id = 1"), 4);
  EXPECT_EQ(query_rows(*g, "SELECT key || ':' || sort_order || ':' || is_system FROM roles ORDER BY sort_order", {},
                       read_text).value().front(),
            "admin:10:1");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM role_permission_grants WHERE role_key = 'manager'"), 149);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM role_permission_grants WHERE role_key = 'admin'"), 0);
}

TEST_F(Migrations50To76, WorkforceSeedKeepsWhatTheShopAlreadyHas) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 54));
  exec(*g, "CREATE TABLE branches (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, code TEXT NOT NULL "
           "DEFAULT '', address TEXT NOT NULL DEFAULT '', active INTEGER NOT NULL DEFAULT 1, is_default INTEGER NOT "
           "NULL DEFAULT 0, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);"
           "INSERT INTO branches (name, active) VALUES ('Old shop', 0)");
  ASSERT_TRUE(migrate_to(*g, 55));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM branches"), 1);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM users WHERE branch_id IS NULL"), 4);

  // Run again after the owner renamed a role and dropped a grant: the label
  // survives, the missing grant of the catalogue comes back.
  exec(*g, "UPDATE roles SET label = 'Till' WHERE key = 'cashier';"
           "DELETE FROM role_permission_grants WHERE role_key = 'cashier' AND permission = 'sales';"
           "DELETE FROM schema_migrations WHERE version = 55;"
           "UPDATE settings SET value = '54' WHERE key = 'db_schema_version'");
  ASSERT_TRUE(migrate_to(*g, 55));
  EXPECT_EQ(query_row(*g, "SELECT label FROM roles WHERE key = 'cashier'", {}, read_text).value(), "Till");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM role_permission_grants WHERE role_key = 'cashier'"), 41);
}

TEST_F(Migrations50To76, StorageZonesAreSeededOnlyIntoAnEmptyTable) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 61));
  EXPECT_EQ(query_rows(*g, "SELECT id || ':' || name || ':' || kind || ':' || sort_order || ':' || "
                           "COALESCE(target_temp_c, '-') FROM storage_zones ORDER BY sort_order", {}, read_text).value(),
            (std::vector<std::string>{"sales-floor:Sales Floor:display:0:-", "cold-storage:Cold Storage:fridge:1:4.0",
                                      "freezer:Freezer:freezer:2:-18.0", "back-stock:Back Stock:warehouse:3:-"}));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM waste_log WHERE recovered_value_cents = 0 AND storage_zone_id IS NULL "
                           "AND photo_path IS NULL"), 1);
  // Deleting a zone takes the placements in it, and nothing else.
  exec(*g, "INSERT INTO product_storage (product_barcode, zone_id) VALUES ('P1', 'freezer');"
           "UPDATE waste_log SET storage_zone_id = 'freezer'; DELETE FROM storage_zones WHERE id = 'freezer'");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM product_storage"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM waste_log WHERE storage_zone_id = 'freezer'"), 1);

  exec(*g, "DELETE FROM storage_zones; INSERT INTO storage_zones (id, name) VALUES ('shelf-a', 'Shelf A');"
           "DELETE FROM schema_migrations WHERE version = 61; UPDATE settings SET value = '60' "
           "WHERE key = 'db_schema_version'");
  ASSERT_TRUE(migrate_to(*g, 61));
  EXPECT_THAT(query_rows(*g, "SELECT id FROM storage_zones", {}, read_text).value(), ElementsAre("shelf-a"));
}

TEST_F(Migrations50To76, CustomersLoseManualVipAndOrdersFindTheirCustomerByPhone) {
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 71));
  exec(*g, "UPDATE customers SET checkout_signal = 'vip' WHERE customer_id IN ('C-1', 'C-2');"
           "ALTER TABLE service_orders ADD COLUMN customer_id TEXT;"
           "UPDATE service_orders SET customer_id = 'C-9' WHERE ticket_number = 3");
  ASSERT_TRUE(migrate_to(*g, 73));
  EXPECT_EQ(query_rows(*g, "SELECT customer_id || ':' || customer_tier || ':' || checkout_signal FROM customers "
                           "WHERE customer_id IN ('C-1', 'C-2') ORDER BY id", {}, read_text).value(),
            (std::vector<std::string>{"C-1:retail:priority", "C-2:VIP:priority"}));
  // Same digits written another way match; a shared number, an order that
  // already has a customer, dots (not removed) and a phone of signs only do not.
  EXPECT_EQ(query_rows(*g, "SELECT ticket_number || ':' || COALESCE(customer_id, '-') FROM service_orders "
                           "ORDER BY ticket_number", {}, read_text).value(),
            (std::vector<std::string>{"1:C-1", "2:-", "3:C-9", "4:-", "5:-"}));
}

}  // namespace
}  // namespace pos::db
