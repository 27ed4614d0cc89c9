// What the legacy imports do with what they cannot import: a record that is
// not an object, a record its table refuses, a text that is no list, and a
// database failure in the middle of an import. Nothing is dropped, and
// start-up always goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "schema/legacy_import_fixture.hpp"

namespace pos::db {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::dump_rows;

TEST_F(LegacyImports, RecordsThatAreNotObjectsAreKeptAndTheRestImported) {
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(write_setting_on(*g, "db_schema_version", "2"));  // a later start: the retry path
  put(*g, "pos_stock_takes", R"([{"id":"st1","name":"A"}, 5, {"id":"st2","name":"B"}, "st3"])");
  put(*g, "pos_register_shifts",
      R"([{"id":"s1","opening_balance":10,"movements":[{"id":"m1","amount":5}, 7]},)"
      R"({"id":"s2","movements":{"id":"m9","amount":3}}])");
  start(*g);

  EXPECT_THAT(dump_rows(*g, "SELECT session_id, name FROM stock_takes ORDER BY id"), ElementsAre("st1|A", "st2|B"));
  EXPECT_THAT(dump_rows(*g, "SELECT shift_id FROM register_shifts ORDER BY id"), ElementsAre("s1", "s2"));
  EXPECT_THAT(dump_rows(*g, "SELECT movement_id, shift_db_id FROM cash_movements"), ElementsAre("m1|1"));
  EXPECT_THAT(quarantine(*g),
              ElementsAre("pos_register_shifts|0|7|movement 1 of register shift row 1 is not a JSON object",
                          R"(pos_register_shifts|1|{"amount":3,"id":"m9"}|movements of register shift row 2 are not a JSON list)",
                          "pos_stock_takes|1|5|not a JSON object", R"(pos_stock_takes|3|"st3"|not a JSON object)"));
  EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
  EXPECT_THAT(logs.lines(), Contains("info|Migrated 2 stock takes to dedicated table"));
  EXPECT_THAT(logs.lines(),
              Contains("info|Warning: kept 2 record(s) of pos_stock_takes that could not be imported in "
                       "legacy_import_quarantine"));
}

TEST_F(LegacyImports, TextsThatAreNoListAreKeptWhole) {
  struct Case {
    const char* key;
    const char* stored;
    const char* reason_start;
  };
  const Case cases[] = {
      {"pos_expenses", R"([{"id":"e1","amount":5},)", "not a JSON list: "},
      {"crm_customers", R"({"id":"c1","name":"Salma"})", "not a JSON list: "},
      {"pos_active_shift", R"({"id":"s1",)", "not JSON: "},
      {"pos_active_shift", "42", "not a JSON object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    auto g = guard();
    exec(*g, "DELETE FROM settings; DROP TABLE IF EXISTS legacy_import_quarantine");
    put(*g, c.key, c.stored);
    start(*g);
    auto kept = dump_rows(*g, "SELECT source_key, element_index, value, reason FROM legacy_import_quarantine");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].substr(0, kept[0].find(c.reason_start)),
              fmt::format("{}|NULL|{}|", c.key, c.stored));
    EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
  }
  auto g = guard();
  for (const char* table : {"expenses", "customers", "register_shifts"})
    EXPECT_EQ(scalar_int(*g, fmt::format("SELECT COUNT(*) FROM {}", table)), 0) << table;
}

TEST_F(LegacyImports, AnActiveShiftOfNullLeavesNoRowAndNoKey) {
  for (const char* stored : {"", "null", " null "}) {
    SCOPED_TRACE(stored);
    test::LogCapture logs;
    auto g = guard();
    exec(*g, "DELETE FROM settings");
    put(*g, "pos_active_shift", stored);
    start(*g);
    EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM register_shifts"), 0);
    EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
    EXPECT_THAT(logs.lines(), Contains("info|Migrated active shift to dedicated table"));
    EXPECT_FALSE(table_exists(*g, "legacy_import_quarantine").value());
  }
}

// A table that refuses a record (here a unique key on the identifier, as a
// later release may add) keeps it in the quarantine; a refused shift keeps
// its movements with it instead of handing them to another shift.
TEST_F(LegacyImports, RecordsTheirTableRefusesAreKeptNotDropped) {
  auto g = guard();
  exec(*g, R"(
    CREATE UNIQUE INDEX test_expense_id ON expenses(expense_id);
    CREATE UNIQUE INDEX test_shift_id ON register_shifts(shift_id);
    INSERT INTO expenses (expense_id, date, category, amount) VALUES ('e1', '2022-01-01', 'rent', 100);
    INSERT INTO register_shifts (shift_id, opened_at, opening_balance, opened_by) VALUES ('s1', 'then', 0, 'x');
  )");
  put(*g, "pos_expenses", R"([{"id":"e1","amount":7},{"id":"e2","amount":8}])");
  put(*g, "pos_register_shifts", R"([{"id":"s0"},{"id":"s1","movements":[{"id":"m1","amount":5}]}])");
  put(*g, "pos_active_shift", R"({"id":"s1","movements":[{"id":"m2","amount":6}]})");
  start(*g);

  EXPECT_THAT(dump_rows(*g, "SELECT expense_id, amount FROM expenses ORDER BY id"), ElementsAre("e1|100", "e2|8"));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM cash_movements"), 0);
  EXPECT_THAT(quarantine(*g),
              ElementsAre(R"(pos_expenses|0|{"amount":7,"id":"e1"}|refused by an existing row)",
                          R"(pos_register_shifts|1|{"id":"s1","movements":[{"amount":5,"id":"m1"}]}|refused by an existing row)",
                          R"(pos_active_shift|NULL|{"id":"s1","movements":[{"id":"m2","amount":6}]}|refused by an existing row)"));
  EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
}

// A database failure part-way undoes that import whole and keeps its keys;
// the other imports and start-up go on, and the next start imports it once.
TEST_F(LegacyImports, AFailedImportIsUndoneKeptAndRetriedAtTheNextStart) {
  test::LogCapture logs;
  auto g = guard();
  exec(*g, R"(
    CREATE TRIGGER test_refuse_s3 BEFORE INSERT ON register_shifts WHEN NEW.shift_id = 's3'
      BEGIN SELECT RAISE(ABORT, 'drawer write failed'); END;
  )");
  std::string shifts = "[";
  for (int i = 1; i <= 5; ++i)
    shifts += fmt::format(R"({}{{"id":"s{}","movements":[{{"id":"m{}","amount":{}}}]}})", i > 1 ? "," : "", i, i, i);
  shifts += "]";
  put(*g, "pos_register_shifts", shifts);
  put(*g, "pos_active_shift", R"({"id":"open1"})");
  put(*g, "pos_expenses", R"([{"id":"e1","amount":3}])");
  start(*g);

  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM register_shifts"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM cash_movements"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM expenses"), 1);
  EXPECT_THAT(legacy_keys_left(*g), ElementsAre("pos_active_shift", "pos_register_shifts"));
  EXPECT_THAT(logs.lines(), Contains("info|Warning: cash drawer migration had issues: drawer write failed"));
  EXPECT_EQ(read_setting_on(*g, "db_schema_version").value(), "2");

  exec(*g, "DROP TRIGGER test_refuse_s3");
  start(*g);
  EXPECT_THAT(dump_rows(*g, "SELECT r.shift_id, r.status, m.movement_id FROM register_shifts r "
                            "LEFT JOIN cash_movements m ON m.shift_db_id = r.id ORDER BY r.id"),
              ElementsAre("s1|closed|m1", "s2|closed|m2", "s3|closed|m3", "s4|closed|m4", "s5|closed|m5",
                          "open1|open|NULL"));
  EXPECT_THAT(legacy_keys_left(*g), IsEmpty());
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM expenses"), 1);
}

// A value SQLite holds as a blob cannot be read as text: the import fails,
// the key stays for a person to look at, start-up goes on.
TEST_F(LegacyImports, AValueStoredAsABlobKeepsItsKeyAndDoesNotStopStartUp) {
  test::LogCapture logs;
  auto g = guard();
  exec(*g, "INSERT INTO settings (key, value) VALUES ('crm_customers', X'5B5D')");
  start(*g);
  EXPECT_THAT(legacy_keys_left(*g), ElementsAre("crm_customers"));
  EXPECT_THAT(logs.lines(), Contains(::testing::StartsWith("info|Warning: customers migration had issues: ")));
  EXPECT_EQ(read_setting_on(*g, "db_schema_version").value(), "2");
}

}  // namespace
}  // namespace pos::db
