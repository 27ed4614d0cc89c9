// Start-up schema: a new file, a repeated start, files left by older
// releases, which failures stop start-up and which do not, and the refusal
// of a file that a newer release wrote.
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/migration_runner.hpp"
#include "schema/init_schema.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "db/db_test_support.hpp"

namespace pos::db {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;

using test::exec;
using test::scalar_int;

// The base tables and the version markers, without the numbered migrations:
// what the tests of the base steps look at, untouched by later migrations.
constexpr SchemaInitOptions kBaseSchemaOnly{.stop_at = 2};

class InitSchema : public ::testing::Test {
 protected:
  std::filesystem::path path() const { return dir_->path() / "store.db"; }
  // For tests that go through several files, one case at a time.
  void use_new_folder() {
    dir_.reset();
    dir_.emplace();
  }

  // A file as an older release left it, written before the program starts
  // on it.
  void make_older_file(const std::string& sql) {
    auto opened = open_database(path());
    ASSERT_TRUE(opened) << opened.error().message;
    auto guard = opened->conn();
    ASSERT_TRUE(guard);
    exec(**guard, sql);
  }

  // A start that the test needs to succeed; a failure ends the test.
  Database start(const SchemaInitOptions& options = kBaseSchemaOnly) {
    auto opened = open_store_database(path(), options);
    if (!opened) {
      ADD_FAILURE() << "start-up failed: " << opened.error().message;
      throw std::runtime_error(opened.error().message);
    }
    return std::move(*opened);
  }

  static std::vector<std::string> texts(Connection& c, const std::string& sql) {
    return query_rows(c, sql, {}, read_text).value();
  }
  static std::vector<std::string> columns(Connection& c, const std::string& table) {
    return query_rows(c, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", {table}, read_text).value();
  }
  static bool has_index(Connection& c, const std::string& name) { return index_exists(c, name).value(); }

  std::optional<test::TempDir> dir_{std::in_place};
};

// The tables the first part of the start-up sequence creates.
constexpr const char* kBaseTables[] = {
    "users", "products", "sales", "sale_items", "sale_payment_splits", "cctv_cameras", "sale_video_bookmarks",
    "categories", "suppliers", "returns", "deleted_sales_history", "settings", "sale_tax_summaries",
    "sale_tax_lines", "barcode_catalog", "product_batches", "controlled_substance_log", "patients",
    "prescriptions", "product_variants", "phone_registrations", "service_orders", "electronics_register",
    "electronics_warranty_claims", "warranty_claims", "pending_phone_lifecycle_updates", "sale_post_commit_jobs",
    "sale_post_commit_effects", "schema_migrations",
};

TEST_F(InitSchema, NewFileGetsEveryBaseTableInWriteAheadLogMode) {
  test::LogCapture log;
  Database db = start();
  auto g = db.conn().value();

  EXPECT_EQ(query_row(*g, "PRAGMA journal_mode", {}, read_text).value(), "wal");
  for (const char* table : kBaseTables) EXPECT_TRUE(table_exists(*g, table).value()) << table;
  for (const char* index : {"idx_products_barcode", "idx_sales_timestamp", "idx_categories_name",
                            "idx_suppliers_name", "idx_returns_status", "idx_deleted_sales_deleted_at",
                            "idx_sale_tax_lines_sale_id", "idx_product_variants_sku_unique",
                            "idx_service_orders_ticket_unique", "idx_post_commit_effects_sale"})
    EXPECT_TRUE(has_index(*g, index)) << index;

  // A column that the CREATE already holds is not added a second time; the
  // others follow the CREATE's own columns.
  const auto product_columns = columns(*g, "products");
  ASSERT_EQ(product_columns.size(), 12u + 33u);
  EXPECT_EQ(product_columns[11], "created_at");
  EXPECT_EQ(product_columns[12], "requires_serial");
  EXPECT_EQ(columns(*g, "sales").size(), 7u + 23u);
  EXPECT_EQ(columns(*g, "sale_items").size(), 11u + 13u);

  EXPECT_THAT(log.lines(), Contains("info|Database schema initialized (version: 2)"));
}

TEST_F(InitSchema, FullStartLogsTheCurrentVersion) {
  test::LogCapture log;
  Database db = start({});
  EXPECT_THAT(log.lines(), Contains("info|Database schema initialized (version: 105)"));
}

// What a repeated start must leave alone: every object's definition, and
// every table's rows.
std::map<std::string, std::string> snapshot(Connection& c) {
  std::map<std::string, std::string> seen;
  auto objects = query_rows(c, "SELECT type || ' ' || name, COALESCE(sql, '') FROM sqlite_master", {},
                            [](const Row& row) -> Result<std::pair<std::string, std::string>> {
                              return std::pair{TRY(row.get_text(0)), TRY(row.get_text(1))};
                            }).value();
  for (auto& [name, sql] : objects) seen[name] = sql;
  const auto tables =
      query_rows(c, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", {}, read_text)
          .value();
  for (const auto& table : tables) {
    // The runner writes the markers of versions 1 and 2 on the start after
    // the one that reached them; they are compared below.
    if (table == "schema_migrations") continue;
    // Names come from the file's own catalogue, not from outside.
    seen["rows " + table] = std::to_string(scalar_int(c, fmt::format("SELECT COUNT(*) FROM \"{}\"", table)));
  }
  seen["settings"] =
      query_row(c, "SELECT COALESCE(group_concat(key || '=' || value, ';'), '') FROM settings", {}, read_text)
          .value();
  seen["journal"] = query_row(c,
                              "SELECT COALESCE(group_concat(version || ' ' || description, ';'), '') "
                              "FROM (SELECT * FROM schema_migrations WHERE version > 2 ORDER BY version)",
                              {}, read_text)
                        .value();
  seen["stock"] = query_row(c,
                            "SELECT COALESCE(group_concat(barcode || ':' || stock_quantity_real, ';'), '') "
                            "FROM products",
                            {}, read_text)
                      .value();
  return seen;
}

TEST_F(InitSchema, SecondStartChangesNothing) {
  for (const auto& options : {kBaseSchemaOnly, SchemaInitOptions{}}) {
    SCOPED_TRACE(options.stop_at ? "base schema only" : "whole plan");
    use_new_folder();
    std::map<std::string, std::string> before;
    {
      Database db = start(options);
      auto g = db.conn().value();
      exec(*g,
                         "INSERT INTO products (barcode, name, price, stock_quantity, stock_quantity_real) "
                         "VALUES ('111', 'Tea', 2.5, 4, 4.5);"
                         "INSERT INTO returns (product_barcode, product_name, refund_amount, refund_amount_cents) "
                         "VALUES ('111', 'Tea', 2.5, 250)");
      before = snapshot(*g);
    }
    Database db = start(options);
    auto g = db.conn().value();
    const auto after = snapshot(*g);
    for (const auto& [key, value] : before) {
      auto found = after.find(key);
      if (found == after.end()) ADD_FAILURE() << "gone: " << key;
      else EXPECT_EQ(found->second, value) << key;
    }
    for (const auto& [key, value] : after) EXPECT_TRUE(before.contains(key)) << "new: " << key;
  }
}

TEST_F(InitSchema, OlderProductsTableGainsTheMissingColumnsInOrderAndKeepsItsRows) {
  make_older_file(R"sql(
    CREATE TABLE products (
      id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
      price REAL NOT NULL, stock_quantity INTEGER NOT NULL DEFAULT 0, category TEXT NOT NULL DEFAULT 'General',
      min_stock INTEGER NOT NULL DEFAULT 5, image_url TEXT, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
    INSERT INTO products (barcode, name, price, stock_quantity, created_at)
      VALUES ('611', 'Mint tea', 12.5, 7, '2019-04-01 10:00:00'), ('612', 'Sugar', 9, 0, '2019-04-02 10:00:00');
  )sql");
  Database db = start();
  auto g = db.conn().value();

  const std::vector<std::string> expected = {
      // the older table's own columns
      "id", "barcode", "name", "price", "stock_quantity", "category", "min_stock", "image_url", "created_at",
      // then the additions, in the order of the start-up sequence
      "price_cents", "cost_price", "cost_price_cents", "requires_serial", "supplier_id", "description", "unit",
      "brand", "warranty_months", "condition", "prep_time", "calories", "allergens", "dietary_tags",
      "weight_config_json", "expiry_date", "batch_id", "plu", "sold_by_weight", "tax_rate_id", "pack_size",
      "case_quantity", "case_price", "bottle_deposit", "dosage", "requires_prescription", "is_controlled",
      "stock_quantity_real", "season", "gender", "style", "fit", "fabric", "collection", "care_instructions",
      "age_category"};
  EXPECT_THAT(columns(*g, "products"), ElementsAreArray(expected));

  const auto rows = texts(*g,
                          "SELECT barcode || '|' || name || '|' || price || '|' || stock_quantity || '|' || "
                          "created_at || '|' || unit || '|' || pack_size || '|' || sold_by_weight || '|' || "
                          "requires_serial || '|' || requires_prescription || '|' || stock_quantity_real || '|' || "
                          "COALESCE(brand, 'null') FROM products ORDER BY id");
  EXPECT_THAT(rows, ElementsAreArray({"611|Mint tea|12.5|7|2019-04-01 10:00:00|piece|1|0|0|0|7.0|null",
                                      "612|Sugar|9.0|0|2019-04-02 10:00:00|piece|1|0|0|0|0.0|null"}));
}

TEST_F(InitSchema, ReturnsGainRefundCentsFromTheRefundAmount) {
  make_older_file(R"sql(
    CREATE TABLE returns (
      id INTEGER PRIMARY KEY AUTOINCREMENT, product_barcode TEXT NOT NULL, product_name TEXT NOT NULL,
      status TEXT NOT NULL DEFAULT 'PENDING', refund_amount REAL);
    INSERT INTO returns (product_barcode, product_name, refund_amount)
      VALUES ('1', 'a', 19.99), ('2', 'b', 0.5), ('3', 'c', NULL), ('4', 'd', 0), ('5', 'e', 1234.56);
  )sql");
  {
    Database db = start();
    auto g = db.conn().value();
    EXPECT_THAT(texts(*g, "SELECT COALESCE(CAST(refund_amount_cents AS TEXT), 'null') FROM returns ORDER BY id"),
                ElementsAreArray({"1999", "50", "null", "0", "123456"}));
    // A row written later with its own cents keeps them on the next start.
    exec(*g,
                       "INSERT INTO returns (product_barcode, product_name, refund_amount, refund_amount_cents) "
                       "VALUES ('6', 'f', 1.0, 99)");
  }
  Database db = start();
  auto g = db.conn().value();
  EXPECT_EQ(scalar_int(*g, "SELECT refund_amount_cents FROM returns WHERE product_barcode = '6'"), 99);
}

TEST_F(InitSchema, RealStockIsFilledOnEveryStartOnlyWhereMissing) {
  {
    Database db = start();
    auto g = db.conn().value();
    exec(*g,
                       "INSERT INTO products (barcode, name, price, stock_quantity, stock_quantity_real) VALUES "
                       "('a', 'stored without it', 1, 5, NULL), ('b', 'weighed', 1, 3, 2.75)");
  }
  Database db = start();
  auto g = db.conn().value();
  EXPECT_THAT(texts(*g, "SELECT barcode || '=' || stock_quantity_real FROM products ORDER BY barcode"),
              ElementsAreArray({"a=5.0", "b=2.75"}));
}

TEST_F(InitSchema, OlderUniqueIndexOnThePhoneOfASaleLineIsDropped) {
  make_older_file(R"sql(
    CREATE TABLE sale_items (
      id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL, product_id INTEGER NOT NULL,
      barcode TEXT NOT NULL, product_name TEXT NOT NULL, quantity INTEGER NOT NULL, unit_price REAL NOT NULL,
      subtotal REAL NOT NULL, phone_registration_id INTEGER);
    CREATE UNIQUE INDEX idx_sale_items_phone_registration_unique ON sale_items(phone_registration_id);
  )sql");
  Database db = start();
  auto g = db.conn().value();
  EXPECT_FALSE(has_index(*g, "idx_sale_items_phone_registration_unique"));
  // The same phone may now stand on two lines (sold, returned, sold again).
  exec(*g,
                     "PRAGMA foreign_keys = OFF;"
                     "INSERT INTO sale_items (sale_id, product_id, barcode, product_name, quantity, unit_price, "
                     "subtotal, phone_registration_id) VALUES (1, 1, 'p', 'Phone', 1, 100, 100, 7), "
                     "(2, 1, 'p', 'Phone', 1, 100, 100, 7);"
                     "PRAGMA foreign_keys = ON;");
}

TEST_F(InitSchema, FailingRequiredIndexStopsStartUpAndKeepsTheStepsBeforeIt) {
  // A products table without a barcode column: idx_products_barcode
  // (required) cannot be built.
  make_older_file("CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, price REAL)");
  auto opened = open_store_database(path(), kBaseSchemaOnly);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, "no such column: barcode");

  auto raw = open_database(path()).value();
  auto g = raw.conn().value();
  EXPECT_TRUE(table_exists(*g, "returns").value());                 // step 12 ran
  EXPECT_FALSE(table_exists(*g, "deleted_sales_history").value());  // step 14 did not
  EXPECT_FALSE(table_exists(*g, "schema_migrations").value());
}

// Failures that older data or a repeated start explain: start-up goes on,
// without the object that could not be made, and keeps the rows.
struct TolerantCase {
  const char* name;
  const char* older_file;
  const char* missing_index;  // or nullptr
  const char* check_sql;      // must answer 1
};

TEST_F(InitSchema, FailingTolerantStepsDoNotStopStartUp) {
  const TolerantCase cases[] = {
      {"an added column that an older table already holds with another type",
       "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT NOT NULL UNIQUE, "
       "name TEXT NOT NULL, price REAL NOT NULL, brand INTEGER);"
       "INSERT INTO products (barcode, name, price, brand) VALUES ('1', 'x', 1, 42);",
       nullptr,
       "SELECT brand = 42 AND (SELECT type FROM pragma_table_info('products') WHERE name = 'brand') = 'INTEGER' "
       "FROM products"},
      {"an index on a column that an older table lacks",
       "CREATE TABLE patients (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT UNIQUE NOT NULL, "
       "full_name TEXT NOT NULL, is_deleted INTEGER DEFAULT 0)",
       "idx_patients_phone",
       "SELECT COUNT(*) = 3 FROM sqlite_master WHERE type = 'index' AND name IN "
       "('idx_patients_code', 'idx_patients_full_name', 'idx_patients_is_deleted')"},
      {"a unique index that duplicate ticket numbers do not fit",
       "CREATE TABLE service_orders (id INTEGER PRIMARY KEY AUTOINCREMENT, ticket_number INTEGER NOT NULL, "
       "customer_name TEXT NOT NULL, item_name TEXT NOT NULL, received_at TEXT NOT NULL);"
       "INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) "
       "VALUES (17, 'A', 'Phone', '2020-01-01'), (17, 'B', 'Tablet', '2020-01-02');",
       "idx_service_orders_ticket_unique",
       "SELECT COUNT(*) = 2 AND (SELECT COUNT(*) FROM sqlite_master WHERE name = 'idx_service_orders_ticket') = 1 "
       "FROM service_orders"},
      {"a unique SKU index that duplicate SKUs do not fit",
       "CREATE TABLE products (id INTEGER PRIMARY KEY AUTOINCREMENT, barcode TEXT NOT NULL UNIQUE, "
       "name TEXT NOT NULL, price REAL NOT NULL);"
       "CREATE TABLE product_variants (id INTEGER PRIMARY KEY AUTOINCREMENT, product_barcode TEXT NOT NULL, "
       "name TEXT NOT NULL, sku TEXT, barcode TEXT UNIQUE);"
       "INSERT INTO product_variants (product_barcode, name, sku) VALUES ('1', 'S', 'TS-1'), ('1', 'M', 'TS-1');",
       "idx_product_variants_sku_unique",
       "SELECT COUNT(*) = 2 FROM product_variants"},
  };
  for (const TolerantCase& c : cases) {
    SCOPED_TRACE(c.name);
    use_new_folder();
    make_older_file(c.older_file);
    Database db = start();
    auto g = db.conn().value();
    if (c.missing_index) {
      EXPECT_FALSE(has_index(*g, c.missing_index));
    }
    EXPECT_EQ(scalar_int(*g, c.check_sql), 1);
    EXPECT_TRUE(table_exists(*g, "sale_post_commit_effects").value());  // the sequence went on to its end
  }
}

TEST_F(InitSchema, DiskFullDuringATolerantBackfillStopsStartUp) {
  {
    Database db = start();
    auto g = db.conn().value();
    // Refunds that an older release stored without cents: the next start's
    // backfill must grow the table.
    exec(*g,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO returns (product_barcode, product_name, refund_amount) SELECT 'b' || i, 'item', i / 7.0 FROM n");
  }
  // The file may not grow any more, as on a full disk.
  auto opened = open_database(path(), [](Database& db) -> Result<void> {
    {
      auto g = TRY(db.conn());
      const auto pages = TRY(query_row(*g, "PRAGMA page_count", {}, read_int64));
      TRY(query_row(*g, fmt::format("PRAGMA max_page_count = {}", pages), {}, read_int64));
    }
    return init_schema(db, kBaseSchemaOnly);
  });
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, "database or disk is full");
}

// Rules the shop relies on that the table definitions enforce.
TEST_F(InitSchema, TablesRefuseWhatTheShopMustNeverStore) {
  Database db = start();
  auto g = db.conn().value();
  exec(*g, R"sql(
    INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till-1', 10, 1);
    INSERT INTO products (barcode, name, price) VALUES ('p1', 'Shirt', 10), ('p2', 'Trousers', 20);
    INSERT INTO categories (name) VALUES ('Drinks');
    INSERT INTO product_variants (product_barcode, name, sku) VALUES ('p1', 'S', 'SH-S'), ('p1', 'M', '');
    INSERT INTO product_batches (product_barcode, batch_id) VALUES ('p1', 'L1');
    INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) VALUES (5, 'A', 'x', 'now');
    INSERT INTO sale_post_commit_effects (effect_key, job_id, sale_id, kind) VALUES ('stock:1', 1, 1, 'stock');
  )sql");
  struct Case {
    const char* what;
    const char* sql;
    bool refused;
  };
  const Case cases[] = {
      {"a tax line of another kind",
       "INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, "
       "inclusive, kind) VALUES (1, 'v', 'VAT', 20, 100, 20, 0, 'vat')",
       true},
      {"a negative tax amount",
       "INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, "
       "inclusive) VALUES (1, 'v', 'VAT', 20, 100, -20, 0)",
       true},
      {"an inclusive flag of 2",
       "INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, "
       "inclusive) VALUES (1, 'v', 'VAT', 20, 100, 20, 2)",
       true},
      {"a tax summary enabled 2",
       "INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents, "
       "included_tax_cents, added_tax_cents, total_tax_cents) VALUES (1, 2, 'MA', 0, 0, 0, 0)",
       true},
      {"a second product with the same barcode", "INSERT INTO products (barcode, name, price) VALUES ('p1', 'x', 1)",
       true},
      {"a second category of the same name", "INSERT INTO categories (name) VALUES ('Drinks')", true},
      {"a second variant with the same SKU",
       "INSERT INTO product_variants (product_barcode, name, sku) VALUES ('p1', 'L', 'SH-S')", true},
      {"a second variant with an empty SKU",
       "INSERT INTO product_variants (product_barcode, name, sku) VALUES ('p1', 'L', '')", false},
      {"the same batch twice for one product",
       "INSERT INTO product_batches (product_barcode, batch_id) VALUES ('p1', 'L1')", true},
      {"the same batch for another product",
       "INSERT INTO product_batches (product_barcode, batch_id) VALUES ('p2', 'L1')", false},
      {"a batch of an unknown product",
       "INSERT INTO product_batches (product_barcode, batch_id) VALUES ('nope', 'L1')", true},
      {"a second service order with the same ticket",
       "INSERT INTO service_orders (ticket_number, customer_name, item_name, received_at) VALUES (5, 'B', 'y', 'now')",
       true},
      {"a phone warranty claim of an unknown phone",
       "INSERT INTO warranty_claims (phone_registration_id, claim_date) VALUES (999, 'now')", true},
      {"an electronics warranty claim of an unknown item",
       "INSERT INTO electronics_warranty_claims (electronics_id, opened_at) VALUES (999, 'now')", true},
      {"a warranty claim naming an electronics item (not checked)",
       "INSERT INTO warranty_claims (electronics_register_id, claim_date) VALUES (999, 'now')", false},
      {"the same post-commit effect twice",
       "INSERT INTO sale_post_commit_effects (effect_key, job_id, sale_id, kind) VALUES ('stock:1', 2, 1, 'stock')",
       true},
      {"a setting without a value", "INSERT INTO settings (key, value) VALUES ('k', NULL)", true},
  };
  for (const Case& c : cases) {
    auto done = conn_execute_no_params(*g, c.sql);
    EXPECT_EQ(!done.has_value(), c.refused) << c.what << (done ? "" : ": " + done.error().message);
  }
}

TEST_F(InitSchema, RowsGoWithWhatTheyBelongTo) {
  Database db = start();
  auto g = db.conn().value();
  exec(*g, R"sql(
    INSERT INTO sales (id, device_id, total_amount, items_count) VALUES (1, 'till-1', 10, 1), (2, 'till-1', 5, 1);
    INSERT INTO cctv_cameras (id, name, host) VALUES (1, 'Door', '192.0.2.1');
    INSERT INTO sale_video_bookmarks (sale_id, camera_id, provider, camera_name, host, port, channel, subtype,
        event_time, start_time, end_time, device_id)
      VALUES (1, 1, 'dahua', 'Door', 'h', 554, 1, 0, 't', 's', 'e', 'till-1'),
             (2, 1, 'dahua', 'Door', 'h', 554, 1, 0, 't', 's', 'e', 'till-1');
    INSERT INTO sale_tax_summaries (sale_id, enabled, jurisdiction_code, subtotal_before_tax_cents,
        included_tax_cents, added_tax_cents, total_tax_cents) VALUES (1, 1, 'MA', 1000, 0, 200, 200);
    INSERT INTO sale_tax_lines (sale_id, tax_rate_id, name, rate, taxable_amount_cents, tax_amount_cents, inclusive)
      VALUES (1, 'v20', 'VAT', 20, 1000, 200, 0);
    INSERT INTO products (barcode, name, price) VALUES ('p1', 'Shirt', 10);
    INSERT INTO product_variants (product_barcode, name) VALUES ('p1', 'S'), ('p1', 'M');
    INSERT INTO sale_post_commit_jobs (sale_id, kind) VALUES (2, 'stock');
  )sql");

  exec(*g, "DELETE FROM sales WHERE id = 1; DELETE FROM cctv_cameras WHERE id = 1; DELETE FROM products;");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sale_tax_summaries"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sale_tax_lines"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sale_video_bookmarks WHERE sale_id = 2 AND camera_id IS NULL"), 1);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sale_video_bookmarks"), 1);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM product_variants"), 0);
  // A job queued with only its sale and kind is due at once.
  EXPECT_EQ(scalar_int(*g,
                       "SELECT status = 'pending' AND attempts = 0 AND payload = '{}' "
                       "AND available_at <= datetime('now') FROM sale_post_commit_jobs"),
            1);
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(InitSchema, NewerDatabaseIsRefusedAndLeftUntouched) {
  make_older_file(
      "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE future_things (id INTEGER PRIMARY KEY);"
      "INSERT INTO settings (key, value) VALUES ('db_schema_version', '106');");
  const std::string before = file_bytes(path());
  ASSERT_FALSE(before.empty());

  auto opened = open_store_database(path());
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message,
            "Database schema version 106 is newer than this app supports (max 105). Please upgrade the application "
            "to a newer version. Refusing to start to avoid corrupting newer data.");
  EXPECT_TRUE(file_bytes(path()) == before) << "the refused file was changed";

  auto raw = open_database(path()).value();
  auto g = raw.conn().value();
  EXPECT_THAT(texts(*g, "SELECT name FROM sqlite_master ORDER BY name"),
              ElementsAreArray({"future_things", "settings", "sqlite_autoindex_settings_1"}));
}

}  // namespace
}  // namespace pos::db
