// Migrations v3 to v25 on databases as older releases left them: run order
// and re-runs, the moves of settings-held lists (nothing dropped), the data
// mended before new unique indexes, and a failing migration leaving nothing.
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/migration_runner.hpp"
#include "schema/migrations/migration_list.hpp"
#include "schema/migrations/v003_v025.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "db/db_test_support.hpp"

namespace pos::db {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Pair;

// The tables these migrations touch, in the shape a release at schema
// version 2 had them: only the columns that matter here, and variant
// barcodes not yet unique.
constexpr const char* kReleaseV2Tables = R"sql(
  CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, pin TEXT, pin_length INTEGER);
  CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT UNIQUE NOT NULL, name TEXT NOT NULL,
    category TEXT, stock_quantity INTEGER DEFAULT 0, weight_config_json TEXT, sold_by_weight INTEGER DEFAULT 0);
  CREATE TABLE sales (id INTEGER PRIMARY KEY AUTOINCREMENT, timestamp TEXT NOT NULL,
    total_amount REAL NOT NULL DEFAULT 0, payment_status TEXT DEFAULT 'paid', patient_id INTEGER);
  CREATE TABLE sale_items (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL REFERENCES sales(id),
    barcode TEXT, item_status TEXT DEFAULT 'pending', imei TEXT, serial_number TEXT);
  CREATE TABLE customers (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id TEXT, name TEXT NOT NULL);
  CREATE TABLE expenses (id INTEGER PRIMARY KEY AUTOINCREMENT, expense_id TEXT, amount REAL);
  CREATE TABLE time_entries (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, timestamp TEXT);
  CREATE TABLE suppliers (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL);
  CREATE TABLE phone_registrations (id INTEGER PRIMARY KEY AUTOINCREMENT, imei TEXT, imei2 TEXT,
    serial_number TEXT, source_device_id TEXT NOT NULL DEFAULT '', notes TEXT);
  CREATE TABLE service_orders (id INTEGER PRIMARY KEY AUTOINCREMENT, ticket_number INTEGER NOT NULL,
    customer_name TEXT NOT NULL, customer_phone TEXT NOT NULL DEFAULT '', item_name TEXT NOT NULL,
    item_identifier TEXT NOT NULL DEFAULT '', problem_description TEXT NOT NULL DEFAULT '',
    diagnosis_notes TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT 'received',
    priority TEXT NOT NULL DEFAULT 'normal', parts_json TEXT NOT NULL DEFAULT '[]',
    labor_cost REAL NOT NULL DEFAULT 0, estimated_cost REAL NOT NULL DEFAULT 0, final_cost REAL,
    deposit_paid REAL NOT NULL DEFAULT 0, is_paid INTEGER NOT NULL DEFAULT 0, linked_sale_id INTEGER,
    received_at TEXT NOT NULL, estimated_completion TEXT NOT NULL DEFAULT '', completed_at TEXT,
    delivered_at TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
    updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, parts_deducted_at TEXT);
  CREATE UNIQUE INDEX idx_service_orders_ticket_unique ON service_orders (ticket_number);
  CREATE TABLE product_variants (id INTEGER PRIMARY KEY AUTOINCREMENT,
    product_barcode TEXT NOT NULL REFERENCES products(barcode) ON DELETE CASCADE, name TEXT NOT NULL, sku TEXT,
    barcode TEXT, price_adjustment REAL DEFAULT 0, stock_quantity INTEGER DEFAULT 0, is_active INTEGER DEFAULT 1,
    size TEXT, color TEXT);
  CREATE UNIQUE INDEX idx_product_variants_sku_unique ON product_variants (sku) WHERE sku IS NOT NULL AND sku != '';
  CREATE TABLE patients (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE NOT NULL, full_name TEXT NOT NULL);
  CREATE TABLE prescriptions (id INTEGER PRIMARY KEY AUTOINCREMENT, rx_number TEXT UNIQUE NOT NULL);
  CREATE TABLE controlled_substance_log (id INTEGER PRIMARY KEY AUTOINCREMENT, product_barcode TEXT);
  INSERT INTO settings (key, value) VALUES ('db_schema_version', '2');
)sql";

MigrationPlan migrations_v3_to_v25() {
  MigrationPlan plan;
  append_migrations_v3_to_v13(plan.steps);
  append_migrations_v14_to_v25(plan.steps);
  return plan;
}

MigrationPlan only(Migration migration) {
  MigrationPlan plan;
  plan.steps.push_back(std::move(migration));
  return plan;
}

class MigrationsV3ToV25 : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, test::kSettingsTableSql);
    ASSERT_TRUE(create_migration_journal(*g));
    exec(*g, kReleaseV2Tables);
  }

  // Brings the fixture to `version` with the program's own migrations.
  static void run_to(Connection& c, std::int64_t version) {
    auto done = run_migrations(c, migrations_v3_to_v25(), {.stop_at = version});
    ASSERT_TRUE(done) << done.error().message;
  }
  static void run_alone(Connection& c, Migration migration) {
    auto done = run_migrations(c, only(std::move(migration)));
    ASSERT_TRUE(done) << done.error().message;
  }

  static std::string text(Connection& c, const std::string& sql) {
    auto value = query_row(c, sql, {}, read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("<null>") : "<error>";
  }
  static std::vector<std::string> texts(Connection& c, const std::string& sql) {
    return query_rows(c, sql, {}, [](const Row& row) -> Result<std::string> {
             return TRY(row.get_optional_text(0)).value_or("<null>");
           }).value();
  }
  static std::vector<std::int64_t> journal(Connection& c) {
    return query_rows(c, "SELECT version FROM schema_migrations ORDER BY version", {}, read_int64).value();
  }
  // Every table, index and column definition, to show a run changed nothing.
  static std::vector<std::string> schema(Connection& c) {
    return texts(c, "SELECT type || ' ' || name || ' ' || COALESCE(sql, '') FROM sqlite_master ORDER BY name");
  }
  static bool has_column(Connection& c, std::string_view table, std::string_view column) {
    return column_exists(c, table, column).value();
  }
  static bool has_index(Connection& c, std::string_view index) { return index_exists(c, index).value(); }
  static std::vector<std::string> applied_lines(const test::LogCapture& logs) {
    std::vector<std::string> applied;
    for (const auto& line : logs.lines())
      if (line.starts_with("info|Applied schema migration")) applied.push_back(line);
    return applied;
  }
};

TEST_F(MigrationsV3ToV25, AReleaseAtVersionTwoIsBroughtToVersion25InRunOrderAndASecondStartChangesNothing) {
  auto g = guard();
  exec(*g, "INSERT INTO sales (timestamp, total_amount) VALUES ('2024-01-02 10:00:00', 12.5)");
  exec(*g, "INSERT INTO customers (customer_id, name) VALUES ('c1', 'Amal')");
  exec(*g, "INSERT INTO products (barcode, name) VALUES ('P1', 'Shirt')");
  {
    test::LogCapture logs;
    run_to(*g, 25);
    std::vector<std::string> expected;
    for (int v : {3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
      expected.push_back(fmt::format("info|Applied schema migration v{} (", v));
    auto applied = applied_lines(logs);
    ASSERT_EQ(applied.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_THAT(applied[i], ::testing::StartsWith(expected[i]));
  }
  EXPECT_EQ(journal(*g).size(), 25u);  // 1 and 2 as markers, then 3..25
  EXPECT_EQ(read_setting_on(*g, "db_schema_version").value(), "25");
  EXPECT_EQ(text(*g, "SELECT tip_amount || '/' || tip_amount_cents FROM sales"), "0.0/0");
  EXPECT_EQ(text(*g, "SELECT version || '/' || customer_tier FROM customers"), "1/retail");
  EXPECT_EQ(text(*g, "SELECT product_type || '/' || COALESCE(wholesale_price_cents, 'none') FROM products"),
            "physical/none");
  for (const char* table : {"phone_source_ledger", "supplier_rma", "repair_status_log", "gdpr_purges", "voucher_codes",
                            "voucher_batches", "layaway_orders", "layaway_payments", "phone_theft_reports",
                            "customer_credit_applications", "sold_serials", "phone_price_history",
                            "repair_parts_usage", "supplier_ledger", "copilot_insights", "copilot_action_log",
                            "rental_contracts", "mutuelles", "dci_database", "pharmacists"})
    EXPECT_TRUE(table_exists(*g, table).value()) << table;
  for (const char* index : {"idx_sales_paid_ts_desc", "idx_time_entries_user_timestamp", "idx_sales_request_id",
                            "uq_phone_registrations_imei", "idx_product_variants_barcode_unique",
                            "uq_phone_registrations_imei2", "idx_customers_tier", "idx_sales_pharmacist_id"})
    EXPECT_TRUE(has_index(*g, index)) << index;

  const auto before = schema(*g);
  test::LogCapture logs;
  run_to(*g, 25);
  EXPECT_TRUE(applied_lines(logs).empty());
  EXPECT_EQ(schema(*g), before);
}

// A journal that lost its rows (or a start that broke off before the
// version was written) runs every body again on a schema that already has
// everything; none of them may stop the till then, v23 and v24 included.
TEST_F(MigrationsV3ToV25, EveryMigrationRunsAgainOnACurrentSchemaWithoutFailingOrChangingIt) {
  auto g = guard();
  exec(*g, "INSERT INTO phone_registrations (imei, imei2) VALUES ('111', '222'), ('333', '444')");
  run_to(*g, 25);
  const auto before = schema(*g);
  exec(*g, "DELETE FROM schema_migrations; UPDATE settings SET value = '2' WHERE key = 'db_schema_version'");
  run_to(*g, 25);
  EXPECT_EQ(schema(*g), before);
  EXPECT_EQ(journal(*g).size(), 25u);
  EXPECT_THAT(texts(*g, "SELECT imei || '/' || imei2 || '/' || COALESCE(notes, '') FROM phone_registrations"),
              ElementsAre("111/222/", "333/444/"));
}

TEST_F(MigrationsV3ToV25, V8ClearsOnlyARecordedLengthOfFourBesideARealPin) {
  auto g = guard();
  exec(*g, R"sql(INSERT INTO users (name, pin, pin_length) VALUES
      ('pin of four', '1234', 4), ('no pin', NULL, 4), ('blank pin', '   ', 4), ('pin of six', '123456', 6))sql");
  run_to(*g, 8);
  EXPECT_THAT(texts(*g, "SELECT name || '=' || COALESCE(pin_length, 'null') FROM users ORDER BY id"),
              ElementsAre("pin of four=null", "no pin=4", "blank pin=4", "pin of six=6"));
}

TEST_F(MigrationsV3ToV25, V10KeepsSalesThatShareARequestIdAndRecordsTheVersionWithoutTheIndex) {
  auto g = guard();
  run_to(*g, 9);
  exec(*g, "ALTER TABLE sales ADD COLUMN request_id TEXT");
  exec(*g, "INSERT INTO sales (timestamp, request_id) VALUES ('t1', 'req-1'), ('t2', 'req-1')");
  run_to(*g, 10);
  EXPECT_TRUE(has_column(*g, "sales", "request_id"));
  EXPECT_FALSE(has_index(*g, "idx_sales_request_id"));
  EXPECT_THAT(journal(*g), Contains(10));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sales"), 2);
}

// ---- v11: service orders out of the settings table -------------------------

TEST_F(MigrationsV3ToV25, V11MovesEveryServiceOrderAndKeepsTheOnesTheTableRefuses) {
  auto g = guard();
  ASSERT_TRUE(write_setting_on(*g, "pos_service_orders", R"([
    {"ticket_number": 7, "customer_name": "Amal", "customer_phone": "0600", "item_name": "Phone X",
     "item_identifier": "IMEI 1", "problem_description": "screen", "diagnosis_notes": "glass", "status": "ready",
     "priority": "high", "parts": [{"qty": 1, "name": "glass"}], "labor_cost": 20, "estimated_cost": 35.5,
     "final_cost": 40.25, "deposit_paid": 10, "is_paid": true, "linked_sale_id": 99, "received_at": "2024-01-01",
     "estimated_completion": "2024-01-03", "completed_at": "2024-01-02", "delivered_at": "2024-01-04",
     "updated_at": "2024-01-04 09:00:00", "id": 555, "unknown": 1},
    {"ticket_number": 7, "customer_name": "Second with seven"},
    {"ticket_number": 7, "customer_name": "Third with seven"},
    {"ticket_number": 12.0, "customer_name": "No whole ticket", "is_paid": "true"},
    {"customer_name": "No ticket either"},
    "not an object"
  ])"));
  test::LogCapture logs;
  run_to(*g, 11);

  EXPECT_THAT(texts(*g, R"sql(SELECT ticket_number || '|' || customer_name || '|' || customer_phone || '|' ||
      item_name || '|' || item_identifier || '|' || problem_description || '|' || diagnosis_notes || '|' || status ||
      '|' || priority || '|' || parts_json || '|' || labor_cost || '|' || estimated_cost || '|' ||
      COALESCE(final_cost, 'null') || '|' || deposit_paid || '|' || is_paid || '|' || COALESCE(linked_sale_id, 'null')
      || '|' || received_at || '|' || estimated_completion || '|' || COALESCE(completed_at, 'null') || '|' ||
      COALESCE(delivered_at, 'null') || '|' || updated_at FROM service_orders ORDER BY id)sql"),
              ElementsAre("7|Amal|0600|Phone X|IMEI 1|screen|glass|ready|high|[{\"name\":\"glass\",\"qty\":1}]|20.0|"
                          "35.5|40.25|10.0|1|99|2024-01-01|2024-01-03|2024-01-02|2024-01-04|2024-01-04 09:00:00",
                          "0|No whole ticket||||||received|normal|[]|0.0|0.0|null|0.0|0|null|||null|null|"));
  EXPECT_NE(scalar_int(*g, "SELECT id FROM service_orders WHERE ticket_number = 7"), 555);

  // Each refused order is kept in a row of its own, by its place in the
  // list, even when two of them carry the same ticket number.
  EXPECT_THAT(texts(*g, R"sql(SELECT source_key || '#' || element_index || ' ' || reason || ' ' || element_json
                              FROM legacy_import_quarantine ORDER BY id)sql"),
              ElementsAre(R"(pos_service_orders#1 ticket number 7 is already taken {"customer_name":"Second with seven","ticket_number":7})",
                          R"(pos_service_orders#2 ticket number 7 is already taken {"customer_name":"Third with seven","ticket_number":7})",
                          R"(pos_service_orders#4 ticket number 0 is already taken {"customer_name":"No ticket either"})",
                          R"(pos_service_orders#5 ticket number 0 is already taken "not an object")"));
  EXPECT_FALSE(read_setting_on(*g, "pos_service_orders").value());
  EXPECT_THAT(logs.lines(), Contains("info|Migrated 6 service orders to dedicated table"));
  EXPECT_THAT(logs.lines(),
              Contains("info|Warning: kept 4 service orders that could not be imported in legacy_import_quarantine"));
}

TEST_F(MigrationsV3ToV25, V11WithoutAReadableListImportsNothingAndKeepsWhatWasThere) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // none: no key
    int kept;
    std::optional<std::string> log_line;
  };
  const std::vector<Case> cases = {
      {"no key", std::nullopt, 0, std::nullopt},
      {"empty list", "[]", 0, "info|Migrated 0 service orders to dedicated table"},
      {"text after the list", "[{\"ticket_number\": 1}] x", 1, "info|Migrated 0 service orders to dedicated table"},
      {"an object", "{\"ticket_number\": 1}", 1, "info|Migrated 0 service orders to dedicated table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    auto db = open_database(dir.path() / "store.db").value();
    auto g = db.conn().value();
    exec(*g, test::kSettingsTableSql);
    ASSERT_TRUE(create_migration_journal(*g));
    exec(*g, kReleaseV2Tables);
    if (c.stored) {
      ASSERT_TRUE(write_setting_on(*g, "pos_service_orders", *c.stored));
    }
    test::LogCapture logs;
    run_alone(*g, migration_v11());
    EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM service_orders"), 0);
    EXPECT_FALSE(read_setting_on(*g, "pos_service_orders").value());
    EXPECT_THAT(journal(*g), Contains(11));
    if (c.kept > 0) {
      EXPECT_EQ(text(*g, "SELECT element_json FROM legacy_import_quarantine WHERE element_index IS NULL"), *c.stored);
    } else {
      EXPECT_FALSE(table_exists(*g, "legacy_import_quarantine").value() &&
                   scalar_int(*g, "SELECT COUNT(*) FROM legacy_import_quarantine") > 0);
    }
    if (c.log_line) {
      EXPECT_THAT(logs.lines(), Contains(*c.log_line));
    } else {
      EXPECT_THAT(logs.lines(), Not(Contains(HasSubstr("service orders to dedicated table"))));
    }
  }
}

TEST_F(MigrationsV3ToV25, AFailingMigrationLeavesNoPartOfItsWorkAndKeepsItsSource) {
  auto g = guard();
  run_to(*g, 10);
  // A rule of the shop's own database refuses the second order outright.
  exec(*g, R"sql(CREATE TRIGGER refuse_ticket_9 BEFORE INSERT ON service_orders WHEN NEW.ticket_number = 9
                 BEGIN SELECT RAISE(ABORT, 'ticket 9 refused'); END)sql");
  const std::string stored = R"([{"ticket_number": 8}, {"ticket_number": 9}])";
  ASSERT_TRUE(write_setting_on(*g, "pos_service_orders", stored));
  test::LogCapture logs;
  auto failed = run_migrations(*g, migrations_v3_to_v25());
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error().message, HasSubstr("ticket 9 refused"));
  EXPECT_THAT(logs.lines(), Contains(HasSubstr("info|Migration v11 failed, rolling back: ")));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM service_orders"), 0);
  EXPECT_FALSE(table_exists(*g, "legacy_import_quarantine").value());
  EXPECT_EQ(read_setting_on(*g, "pos_service_orders").value(), stored);
  EXPECT_THAT(journal(*g), Not(Contains(11)));
  EXPECT_THAT(journal(*g), Contains(12));
  EXPECT_TRUE(g->autocommit());

  // Once the rule is gone the next start imports both.
  exec(*g, "DROP TRIGGER refuse_ticket_9");
  run_to(*g, 25);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM service_orders"), 2);
  EXPECT_THAT(journal(*g), Contains(11));
}

// ---- v12 to v14 ------------------------------------------------------------

TEST_F(MigrationsV3ToV25, V12ClearsLaterDuplicateImeisKeepingThemInTheNoteAndLeavesSharedSerialsAlone) {
  auto g = guard();
  exec(*g, R"sql(INSERT INTO phone_registrations (id, imei, serial_number, notes) VALUES
      (5, '356', 'S1', NULL), (9, '356', 'S1', 'bought back'), (12, '356', NULL, NULL), (14, '999', NULL, 'kept'),
      (20, '', NULL, NULL), (21, '', NULL, NULL), (22, NULL, NULL, NULL))sql");
  run_to(*g, 12);
  EXPECT_THAT(texts(*g, "SELECT id || '|' || COALESCE(imei, 'null') || '|' || COALESCE(notes, 'null') "
                        "FROM phone_registrations ORDER BY id"),
              ElementsAre("5|356|null", "9|null|bought back [DUP-IMEI cleared during v12 migration: 356]",
                          "12|null| [DUP-IMEI cleared during v12 migration: 356]", "14|999|kept", "20||null", "21||null",
                          "22|null|null"));
  EXPECT_TRUE(has_index(*g, "uq_phone_registrations_imei"));
  EXPECT_FALSE(has_index(*g, "uq_phone_registrations_serial"));
  EXPECT_THAT(journal(*g), Contains(12));
}

TEST_F(MigrationsV3ToV25, V14RecordsEachSoldSerialOfAPaidLineWithoutAnImeiOnce) {
  auto g = guard();
  exec(*g, R"sql(
      INSERT INTO sales (id, timestamp, payment_status) VALUES (1, '2024-02-01 10:00:00', 'paid'),
        (2, '2024-02-02 10:00:00', 'paid'), (3, '2024-02-03 10:00:00', 'unpaid');
      INSERT INTO sale_items (id, sale_id, serial_number, imei) VALUES
        (10, 1, 'S', NULL), (11, 2, 'S', '356'), (12, 3, 'T', NULL), (13, 2, 'S', NULL), (14, 1, '', NULL))sql");
  run_to(*g, 14);
  EXPECT_THAT(texts(*g, "SELECT serial_number || '|' || sale_item_id || '|' || sold_at FROM sold_serials"),
              ElementsAre("S|10|2024-02-01 10:00:00"));
}

// ---- v19 and v20: weighed products and variants out of the settings table --

TEST_F(MigrationsV3ToV25, V19WritesTheWeighingSetUpOfEachProductAndKeepsElementsWithoutAProduct) {
  auto g = guard();
  exec(*g, "INSERT INTO products (id, barcode, name) VALUES (7, 'W7', 'Olives'), (8, 'W8', 'Cheese')");
  ASSERT_TRUE(write_setting_on(*g, "pos_weight_products", R"([
      {"product_id": 7, "price_per_unit": 12.5},
      {"product_id": "8", "price_per_unit": 3},
      {"product_id": 8, "price_per_unit": 3, "tare_weight": 0.25, "weight_unit": "g", "min_weight": 1,
       "max_weight": 5000},
      {"product_id": 404}
    ])"));
  test::LogCapture logs;
  run_to(*g, 19);
  EXPECT_THAT(texts(*g, "SELECT id || ' ' || sold_by_weight || ' ' || weight_config_json FROM products ORDER BY id"),
              ElementsAre(R"(7 1 {"max_weight":0.0,"min_weight":0.0,"price_per_unit":12.5,"tare_weight":0.0,"unit":"kg"})",
                          R"(8 1 {"max_weight":5000.0,"min_weight":1.0,"price_per_unit":3.0,"tare_weight":0.25,"unit":"g"})"));
  EXPECT_THAT(texts(*g, "SELECT element_index || ' ' || reason FROM legacy_import_quarantine ORDER BY id"),
              ElementsAre("1 product_id is not an integer", "3 no product with id 404"));
  EXPECT_FALSE(read_setting_on(*g, "pos_weight_products").value());
  EXPECT_THAT(logs.lines(), Contains("info|Migrated 4 weight products from settings to products table"));
}

TEST_F(MigrationsV3ToV25, V20MovesVariantsAndKeepsEveryOneTheTableRefuses) {
  auto g = guard();
  exec(*g, "INSERT INTO products (barcode, name) VALUES ('SHIRT', 'Shirt')");
  run_to(*g, 19);
  ASSERT_TRUE(write_setting_on(*g, "product_variants", R"([
      {"id": 40, "product_barcode": "SHIRT", "name": "S red", "sku": "SH-S-R", "barcode": "111",
       "price_adjustment": 1.5, "stock_quantity": 4, "is_active": false, "size": "S", "color": "red"},
      {"product_barcode": "SHIRT", "name": "M red", "barcode": "222", "stock_quantity": 2.5},
      {"product_barcode": "SHIRT", "name": "same SKU", "sku": "SH-S-R"},
      {"product_barcode": "GONE", "name": "no such product"}
    ])"));
  // An older table without the unique barcode: a shared barcode is moved
  // and left to v22 to tell apart.
  test::LogCapture logs;
  run_to(*g, 20);
  EXPECT_THAT(texts(*g, R"sql(SELECT id || '|' || product_barcode || '|' || name || '|' || COALESCE(sku, 'null') ||
      '|' || COALESCE(barcode, 'null') || '|' || price_adjustment || '|' || stock_quantity || '|' || is_active || '|'
      || COALESCE(size, 'null') || '|' || COALESCE(color, 'null') FROM product_variants ORDER BY id)sql"),
              ElementsAre("1|SHIRT|S red|SH-S-R|111|1.5|4|0|S|red", "2|SHIRT|M red|null|222|0.0|0|1|null|null"));
  EXPECT_THAT(texts(*g, "SELECT element_index || ' ' || reason FROM legacy_import_quarantine ORDER BY id"),
              ElementsAre("2 barcode or SKU already belongs to another variant", "3 FOREIGN KEY constraint failed"));
  EXPECT_FALSE(read_setting_on(*g, "product_variants").value());
  EXPECT_THAT(logs.lines(), Contains("info|Migrated 4 product variants from settings to product_variants table"));
}

// ---- v22 to v25 ------------------------------------------------------------

TEST_F(MigrationsV3ToV25, V22GivesCollidingVariantBarcodesFreeSuffixesSoTheUniqueIndexIsAlwaysMade) {
  auto g = guard();
  exec(*g, R"sql(
      INSERT INTO products (barcode, name) VALUES ('P', 'Dress');
      INSERT INTO product_variants (id, product_barcode, name, barcode) VALUES
        (2, 'P', 'a', '777'), (3, 'P', 'b', '777'), (4, 'P', 'c', '123'), (8, 'P', 'd', '123'), (15, 'P', 'e', '123'),
        (20, 'P', 'f', '123-1'), (30, 'P', 'g', ''), (31, 'P', 'h', ''), (32, 'P', 'i', NULL), (33, 'P', 'j', NULL))sql");
  test::LogCapture logs;
  run_to(*g, 22);
  EXPECT_THAT(texts(*g, "SELECT id || '=' || COALESCE(barcode, 'null') FROM product_variants ORDER BY id"),
              ElementsAre("2=777", "3=777-1", "4=123", "8=123-2", "15=123-3", "20=123-1", "30=", "31=", "32=null",
                          "33=null"));
  EXPECT_TRUE(has_index(*g, "idx_product_variants_barcode_unique"));
  EXPECT_THAT(logs.lines(), Contains("info|Deduplicated variant barcode collision: 123 -> 123-2"));
  EXPECT_THAT(logs.lines(), Contains("info|Deduplicated variant barcode collision: 123 -> 123-3"));
  EXPECT_THAT(logs.lines(), Contains("info|Deduplicated variant barcode collision: 777 -> 777-1"));
  EXPECT_THAT(logs.lines(),
              Contains("info|Added UNIQUE constraint on product_variants.barcode (deduplicated 2 collision groups)"));
}

TEST_F(MigrationsV3ToV25, V23CompletesWhenAColumnWasAlreadyAddedByHand) {
  auto g = guard();
  exec(*g, "INSERT INTO customers (customer_id, name) VALUES ('c1', 'Amal')");
  run_to(*g, 22);
  exec(*g, "ALTER TABLE customers ADD COLUMN customer_tier TEXT NOT NULL DEFAULT 'wholesale'");
  test::LogCapture logs;
  run_to(*g, 23);
  EXPECT_THAT(journal(*g), Contains(23));
  EXPECT_EQ(text(*g, "SELECT customer_tier FROM customers"), "wholesale");
  EXPECT_TRUE(has_column(*g, "products", "wholesale_price_cents"));
  EXPECT_TRUE(has_index(*g, "idx_customers_tier"));
  EXPECT_THAT(logs.lines(), Contains("info|Added wholesale pricing support: customer_tier + wholesale_price_cents"));
}

TEST_F(MigrationsV3ToV25, V24KeepsTheOldestPhoneOfASharedSecondImeiAndNotesItOnTheOthers) {
  auto g = guard();
  exec(*g, R"sql(INSERT INTO phone_registrations (id, imei, imei2, notes) VALUES
      (1, 'A1', 'B', NULL), (2, 'A2', 'B', 'trade-in'), (3, 'A3', '', NULL), (4, 'A4', '', NULL), (5, 'A5', NULL, NULL),
      (6, 'A6', 'C', NULL))sql");
  test::LogCapture logs;
  run_to(*g, 24);
  EXPECT_THAT(texts(*g, "SELECT id || '|' || COALESCE(imei2, 'null') || '|' || COALESCE(notes, 'null') "
                        "FROM phone_registrations ORDER BY id"),
              ElementsAre("1|B|null", "2|null|trade-in [DUP-IMEI2 cleared during v24 migration: B]", "3||null", "4||null",
                          "5|null|null", "6|C|null"));
  EXPECT_TRUE(has_index(*g, "uq_phone_registrations_imei2"));
  EXPECT_THAT(logs.lines(), Contains("info|Cleared 1 duplicate second IMEIs before adding their unique index"));
  EXPECT_THAT(logs.lines(), Contains("info|Added IMEI2 unique constraint for dual-SIM phones"));
  EXPECT_THAT(journal(*g), Contains(24));
}

TEST_F(MigrationsV3ToV25, V25CompletesWithoutThePharmacyTablesOfAnotherTrade) {
  auto g = guard();
  run_to(*g, 24);
  exec(*g, "DROP TABLE patients; DROP TABLE prescriptions; DROP TABLE controlled_substance_log");
  test::LogCapture logs;
  run_to(*g, 25);
  for (const char* table : {"mutuelles", "dci_database", "pharmacists"}) EXPECT_TRUE(table_exists(*g, table).value());
  EXPECT_TRUE(has_column(*g, "sales", "mutuelle_claim_status"));
  EXPECT_TRUE(has_column(*g, "products", "dosage_unit"));
  EXPECT_EQ(read_setting_on(*g, "db_schema_version").value(), "25");
  EXPECT_THAT(logs.lines(),
              ElementsAre("info|Added pharmacy profile features: mutuelles (insurance), DCI database, structured "
                          "dosage, pharmacist e-signatures",
                          "info|Applied schema migration v25 (Pharmacy: mutuelles, DCI database, structured dosage, "
                          "pharmacist signatures)"));
}

}  // namespace
}  // namespace pos::db
