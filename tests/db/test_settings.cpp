// The settings store, the stored schema version and the schema probes.
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "db/settings.hpp"
#include "db_test_support.hpp"

namespace pos::db {
namespace {

class DbSettings : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, test::kSettingsTableSql);
  }
};

TEST_F(DbSettings, ReadsWhatWasWrittenAndNoneForAKeyNeverWritten) {
  EXPECT_EQ(read_setting(database(), "never").value(), std::nullopt);
  ASSERT_TRUE(write_setting(database(), "k", "first"));
  ASSERT_TRUE(write_setting(database(), "k", "second"));
  ASSERT_TRUE(write_setting(database(), "empty", ""));
  ASSERT_TRUE(write_setting(database(), "ar", "متجر — ok"));
  EXPECT_EQ(read_setting(database(), "k").value(), "second");
  EXPECT_EQ(read_setting(database(), "empty").value(), "");
  EXPECT_EQ(read_setting(database(), "ar").value(), "متجر — ok");
  EXPECT_EQ(read_setting(database(), "K").value(), std::nullopt);
  auto g = guard();
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM settings WHERE key = 'k'"), 1);
}

TEST_F(DbSettings, AValueOfAnotherStorageClassIsAFailureNotNone) {
  {
    auto g = guard();
    exec(*g, "INSERT INTO settings VALUES ('blob', x'0102')");
  }
  auto value = read_setting(database(), "blob");
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().message, "Invalid column type Blob at index: 0, name: value");
}

TEST_F(DbSettings, SchemaVersionReadsTheLeadingNumberOrZero) {
  auto g = guard();
  EXPECT_EQ(read_schema_version(*g).value(), 0);
  struct Case { const char* stored; std::int64_t expected; };
  for (const Case& c : {Case{"", 0}, Case{"abc", 0}, Case{"42", 42}, Case{"7x", 7}, Case{" 12", 12}}) {
    ASSERT_TRUE(write_setting_on(*g, "db_schema_version", c.stored));
    EXPECT_EQ(read_schema_version(*g).value(), c.expected) << '"' << c.stored << '"';
  }
  exec(*g, "DROP TABLE settings");
  auto missing = read_schema_version(*g);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no such table: settings");
}

TEST_F(DbSettings, QuietAccessNeverFails) {
  DatabaseSettings shared(database());
  shared.set("a", "1");
  EXPECT_EQ(shared.get("a"), "1");
  EXPECT_EQ(shared.get("b"), std::nullopt);
  {
    auto g = guard();
    ConnectionSettings own(*g);
    own.set("c", "3");
    EXPECT_EQ(own.get("a"), "1");
    exec(*g, "DROP TABLE settings");
    own.set("d", "4");  // dropped without a trace
    EXPECT_EQ(own.get("c"), std::nullopt);
  }
  EXPECT_EQ(shared.get("a"), std::nullopt);
  shared.set("a", "2");
}

class DbSchemaProbe : public test::DbTest {};

TEST_F(DbSchemaProbe, ProbesMatchExactNamesOfTheirKindOfObject) {
  auto g = guard();
  exec(*g,
       "CREATE TABLE products (barcode TEXT, price REAL);"
       "CREATE VIEW product_view AS SELECT barcode FROM products;"
       "CREATE INDEX idx_products_barcode ON products(barcode);"
       "CREATE TRIGGER products_guard BEFORE DELETE ON products BEGIN SELECT 1; END");
  struct Case { const char* name; bool expected; };
  for (const Case& c : {Case{"products", true}, Case{"Products", false}, Case{"product_view", false},
                        Case{"idx_products_barcode", false}, Case{"nothing", false}})
    EXPECT_EQ(table_exists(*g, c.name).value(), c.expected) << c.name;
  EXPECT_TRUE(index_exists(*g, "idx_products_barcode").value());
  EXPECT_FALSE(index_exists(*g, "products").value());
  EXPECT_TRUE(trigger_exists(*g, "products_guard").value());

  EXPECT_TRUE(column_exists(*g, "products", "price").value());
  // Column names are matched as SQLite matches them, without ASCII case: a
  // probed addition must never try to add "price" beside "Price".
  EXPECT_TRUE(column_exists(*g, "products", "Price").value());
  EXPECT_FALSE(column_exists(*g, "products", "dosage").value());
  EXPECT_FALSE(column_exists(*g, "no_such_table", "price").value());
}

TEST_F(DbSchemaProbe, StepKindsRequiredTolerantAndProbed) {
  auto g = guard();
  exec(*g, "CREATE TABLE products (barcode TEXT); INSERT INTO products VALUES ('123')");
  // Probed: added once, then left alone.
  ASSERT_TRUE(add_column_if_missing(*g, "products", "dosage", "TEXT"));
  ASSERT_TRUE(add_column_if_missing(*g, "products", "dosage", "TEXT"));
  EXPECT_TRUE(column_exists(*g, "products", "dosage").value());
  // Its failing ADD COLUMN is required.
  auto refused = add_column_if_missing(*g, "products", "is_controlled", "INTEGER NOT NULL");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Cannot add a NOT NULL column with default value NULL");
  auto injected = add_column_if_missing(*g, "products; DROP TABLE products", "x", "TEXT");
  ASSERT_FALSE(injected);
  EXPECT_TRUE(table_exists(*g, "products").value());

  // Tolerant: a duplicate column is discarded, the sequence goes on.
  (void)run_tolerant(*g, "ALTER TABLE products ADD COLUMN dosage TEXT");
  auto required = run_required(*g, "ALTER TABLE products ADD COLUMN dosage TEXT");
  ASSERT_FALSE(required);
  EXPECT_EQ(required.error().message, "duplicate column name: dosage");
}

}  // namespace
}  // namespace pos::db
