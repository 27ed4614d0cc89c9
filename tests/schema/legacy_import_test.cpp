// The imports of the record lists that older releases kept under settings
// keys: a file at version 0 (the version-2 step imports) and one at version 2
// (a later start retries), the member rules, and what happens to records
// that cannot be imported or to an import that fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "schema/init_schema.hpp"
#include "db/schema_probe.hpp"
#include "schema/legacy_import_fixture.hpp"

namespace pos::db {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::dump_rows;

TEST_F(LegacyImports, NoLegacyKeysMeansNothingWrittenAndNothingLoggedButTheVersionMarkers) {
  test::LogCapture logs;
  auto g = guard();
  start(*g);
  EXPECT_THAT(logs.lines(), ElementsAre("info|Applied schema migration v1",
                                        "info|Applied schema migration v2 (audit log, expenses, customers, cash "
                                        "drawer, inventory adjustments)"));
  for (const char* table : {"audit_log", "expenses", "customers", "register_shifts", "cash_movements",
                            "inventory_adjustments", "stock_takes"})
    EXPECT_EQ(scalar_int(*g, fmt::format("SELECT COUNT(*) FROM {}", table)), 0) << table;
  EXPECT_FALSE(table_exists(*g, "legacy_import_quarantine").value());
}

// A file at version 0 with every key: each record becomes one row, money
// lands in both forms, movements are tied to their shift, every key goes.
TEST_F(LegacyImports, VersionZeroFileMovesEveryListIntoItsTableAndDropsTheKeys) {
  test::LogCapture logs;
  auto g = guard();
  put(*g, "pos_audit_log",
      R"([{"id":"a1","timestamp":"2022-03-01T10:00:00Z","action":"sale_voided","user":"Hamid","details":"void #12",)"
      R"("entity_type":"sale","entity_id":"12","old_value":"paid","new_value":"void","severity":"warning"},)"
      R"({"id":"a2","timestamp":"2022-03-02T09:00:00Z","action":"login"}])");
  put(*g, "pos_expenses",
      R"([{"id":"e1","date":"2022-03-01","category":"rent","description":"March","amount":1250.75,)"
      R"("payment_method":"bank","recurring":true,"recurring_period":"monthly","notes":"n","created_by":"owner",)"
      R"("created_at":"2022-03-01T08:00:00Z"},{"id":"e2","date":"2022-03-03","amount":19.99}])");
  put(*g, "crm_customers",
      R"([{"id":"c1","name":"Salma","phone":"0611","email":"s@x.ma","address":"Fes","notes":"vip",)"
      R"("loyalty_points":120,"total_spent":349.5,"total_orders":7,"tags":["vip", {"b": 1, "a": 2}],)"
      R"("created_at":"2021-01-01","updated_at":"2022-01-01"}])");
  put(*g, "pos_register_shifts",
      R"([{"id":"s1","opened_at":"2022-03-01T08:00:00Z","closed_at":"2022-03-01T20:00:00Z","opening_balance":200,)"
      R"("closing_balance":1450.25,"expected_balance":1450.5,"difference":-0.25,"total_sales_cash":1300.5,)"
      R"("total_sales_card":800,"total_refunds":50.25,"notes":"ok","opened_by":"Hamid","closed_by":"Hamid",)"
      R"("movements":[{"id":"m1","type":"cash_in","amount":100,"reason":"float","timestamp":"t1","user":"Hamid"},)"
      R"({"id":"m2","type":"cash_out","amount":49.75,"timestamp":"t2"},{"id":"m3","type":"cash_out","amount":0.5}]}])");
  put(*g, "pos_active_shift",
      R"({"id":"s2","opened_at":"2022-03-02T08:00:00Z","opening_balance":150.1,"status":"closed","opened_by":"Nadia",)"
      R"("movements":[{"id":"m4","type":"cash_in","amount":20}]})");
  put(*g, "pos_inventory_adjustments",
      R"([{"id":"adj1","barcode":"611","product_name":"Tea","reason":"damaged","reason_details":"box torn",)"
      R"("quantity_before":10,"quantity_change":-2,"quantity_after":8,"cost_impact":-12.3,"adjusted_by":"Nadia",)"
      R"("approved_by":"Hamid","batch_id":"B7","created_at":"2022-03-04"}])");
  put(*g, "pos_stock_takes",
      R"([{"id":"st1","name":"March count","status":"completed","started_at":"s","completed_at":"c",)"
      R"("started_by":"Hamid","total_products":3,"counted_products":3,"discrepancies":1,"notes":"n",)"
      R"("items":[{"barcode":"611","counted":8}]}])");
  start(*g);

  EXPECT_THAT(dump_rows(*g, "SELECT entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, "
                            "new_value, severity FROM audit_log ORDER BY id"),
              ElementsAre("a1|2022-03-01T10:00:00Z|sale_voided|Hamid|void #12|sale|12|paid|void|warning",
                          "a2|2022-03-02T09:00:00Z|login|System||NULL|NULL|NULL|NULL|info"));
  EXPECT_THAT(dump_rows(*g, "SELECT expense_id, date, category, description, amount, amount_cents, payment_method, "
                            "recurring, recurring_period, notes, created_by, created_at FROM expenses ORDER BY id"),
              ElementsAre("e1|2022-03-01|rent|March|1250.75|125075|bank|1|monthly|n|owner|2022-03-01T08:00:00Z",
                          "e2|2022-03-03|other||19.99|1999|cash|0|NULL|NULL|NULL|"));
  EXPECT_THAT(dump_rows(*g, "SELECT customer_id, name, phone, email, address, notes, loyalty_points, total_spent, "
                            "total_spent_cents, total_orders, tags, created_at, updated_at, phones_json FROM customers"),
              ElementsAre(R"(c1|Salma|0611|s@x.ma|Fes|vip|120|349.5|34950|7|["vip",{"a":2,"b":1}]|2021-01-01|2022-01-01|[])"));
  EXPECT_THAT(dump_rows(*g, "SELECT id, shift_id, status, opening_balance_cents, closing_balance_cents, "
                            "expected_balance_cents, difference_cents, total_sales_cash_cents, total_sales_card_cents, "
                            "total_refunds_cents, closed_by FROM register_shifts ORDER BY id"),
              ElementsAre("1|s1|closed|20000|145025|145050|-25|130050|80000|5025|Hamid",
                          "2|s2|open|15010|NULL|NULL|NULL|0|0|0|NULL"));
  EXPECT_THAT(dump_rows(*g, "SELECT movement_id, shift_db_id, type, amount, amount_cents, reason, timestamp, user "
                            "FROM cash_movements ORDER BY id"),
              ElementsAre("m1|1|cash_in|100|10000|float|t1|Hamid", "m2|1|cash_out|49.75|4975||t2|NULL",
                          "m3|1|cash_out|0.5|50|||NULL", "m4|2|cash_in|20|2000|||NULL"));
  EXPECT_THAT(dump_rows(*g, "SELECT adjustment_id, quantity_before, quantity_change, quantity_after, cost_impact, "
                            "cost_impact_cents, batch_id, created_at FROM inventory_adjustments"),
              ElementsAre("adj1|10|-2|8|-12.3|-1230|B7|2022-03-04"));
  EXPECT_THAT(dump_rows(*g, "SELECT session_id, status, total_products, discrepancies, items_json FROM stock_takes"),
              ElementsAre(R"(st1|completed|3|1|[{"barcode":"611","counted":8}])"));

  EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
  EXPECT_FALSE(table_exists(*g, "legacy_import_quarantine").value());
  EXPECT_THAT(logs.lines(), ElementsAre("info|Applied schema migration v1",
                                        "info|Migrated 2 audit log entries to dedicated table",
                                        "info|Migrated 2 expenses to dedicated table",
                                        "info|Migrated 1 customers to dedicated table",
                                        "info|Migrated 1 register shifts to dedicated table",
                                        "info|Migrated active shift to dedicated table",
                                        "info|Migrated 1 inventory adjustments to dedicated table",
                                        "info|Migrated 1 stock takes to dedicated table",
                                        "info|Applied schema migration v2 (audit log, expenses, customers, cash "
                                        "drawer, inventory adjustments)"));

  // The next start finds no key and adds nothing.
  start(*g);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM expenses"), 2);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM cash_movements"), 4);
}

// Members of the wrong JSON type take the column's default; nothing is
// guessed from a number written as text or a text written as a number.
TEST_F(LegacyImports, MembersOfAnotherTypeTakeTheirColumnDefault) {
  struct Case {
    const char* key;
    const char* stored;
    const char* query;
    const char* expected;
  };
  const Case cases[] = {
      {"pos_expenses", R"([{"amount":12.5}])",
       "SELECT expense_id, date, category, description, amount, amount_cents, payment_method, recurring, "
       "recurring_period, notes, created_by, created_at FROM expenses",
       "||other||12.5|1250|cash|0|NULL|NULL|NULL|"},
      {"pos_expenses", R"([{"id":17,"recurring":1,"amount":"12.50"}])",
       "SELECT expense_id, recurring, amount FROM expenses", "|0|0"},
      {"pos_inventory_adjustments", R"([{"quantity_change":3.0,"quantity_before":1e2,"quantity_after":7}])",
       "SELECT quantity_before, quantity_change, quantity_after FROM inventory_adjustments", "0|0|7"},
      {"pos_inventory_adjustments", R"([{"quantity_after":9223372036854775808}])",
       "SELECT quantity_after FROM inventory_adjustments", "0"},
      {"crm_customers", R"([{"tags":"vip","loyalty_points":2.5,"total_spent":40}])",
       "SELECT tags, loyalty_points, total_spent, total_spent_cents FROM customers", "[]|0|40|4000"},
      {"pos_stock_takes", R"([{"id":"st"}])", "SELECT status, items_json, completed_at FROM stock_takes",
       "in_progress|[]|"},
      {"pos_register_shifts", R"([{"id":"s","closing_balance":"12"}])",
       "SELECT status, closing_balance, closing_balance_cents, opened_by FROM register_shifts", "closed|NULL|NULL|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto g = guard();
    exec(*g, "DELETE FROM expenses; DELETE FROM inventory_adjustments; DELETE FROM customers; "
             "DELETE FROM stock_takes; DELETE FROM register_shifts; DELETE FROM settings");
    put(*g, c.key, c.stored);
    start(*g);
    EXPECT_THAT(dump_rows(*g, c.query), ElementsAre(c.expected));
    EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
  }
}

// The whole start on a file an older release left with its lists still in
// settings: the imports run at their place in the real sequence, and the
// migrations after them take the imported rows along.
TEST(LegacyImportAtStartUp, AnOlderFileStartsWithItsListsImported) {
  test::TempDir dir;
  const auto path = dir.path() / "store.db";
  {
    auto older = open_database(path);
    ASSERT_TRUE(older) << older.error().message;
    auto g = older->conn();
    ASSERT_TRUE(g);
    auto written = conn_execute_batch(**g, std::string(test::kSettingsTableSql) + R"(;
      INSERT INTO settings (key, value) VALUES
        ('pos_expenses', '[{"id":"e1","date":"2021-05-01","category":"rent","amount":3500.5}]'),
        ('pos_register_shifts', '[{"id":"s1","opening_balance":100,"movements":[{"id":"m1","amount":20.25}]}]'),
        ('pos_stock_takes', '[{"id":"st1","name":"May","started_at":"2021-05-02","items":[]}]');
    )");
    ASSERT_TRUE(written) << written.error().message;
  }
  auto started = open_store_database(path);
  ASSERT_TRUE(started) << started.error().message;
  auto g = started->conn();
  ASSERT_TRUE(g);
  EXPECT_THAT(dump_rows(**g, "SELECT expense_id, amount, amount_cents FROM expenses"), ElementsAre("e1|3500.5|350050"));
  EXPECT_THAT(dump_rows(**g, "SELECT r.shift_id, r.opening_balance_cents, m.movement_id, m.amount_cents "
                             "FROM register_shifts r JOIN cash_movements m ON m.shift_db_id = r.id"),
              ElementsAre("s1|10000|m1|2025"));
  EXPECT_THAT(dump_rows(**g, "SELECT session_id, name FROM stock_takes"), ElementsAre("st1|May"));
  EXPECT_THAT(dump_rows(**g, "SELECT key FROM settings WHERE key LIKE 'pos_%' OR key = 'crm_customers'"), IsEmpty());
}

}  // namespace
}  // namespace pos::db
