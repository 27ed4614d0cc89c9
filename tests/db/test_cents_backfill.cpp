// The cents backfill derives each unset cents value from its amount, with
// rounding, and leaves values that are already set alone.
#include <map>

#include <gtest/gtest.h>

#include "schema/migrations/cents_backfill.hpp"
#include "db_test_support.hpp"

namespace pos::db {
namespace {

class DbCentsBackfill : public test::DbTest {
 protected:
  // Every table of the backfill with just its money columns.
  void create_money_tables(Connection& c) {
    std::map<std::string, std::vector<std::string>> columns;
    for (const CentsColumn& pair : cents_backfill_columns()) {
      columns[std::string(pair.table)].push_back(std::string(pair.amount_column) + " REAL");
      columns[std::string(pair.table)].push_back(std::string(pair.cents_column) + " INTEGER");
    }
    for (const auto& [table, cols] : columns) {
      std::string sql = "CREATE TABLE " + table + " (row_id INTEGER PRIMARY KEY";
      for (const auto& col : cols) sql += ", " + col;
      exec(c, sql + ")");
    }
  }
};

TEST_F(DbCentsBackfill, FillsOnlyUnsetCentsOfEveryPairWithRounding) {
  auto g = guard();
  create_money_tables(*g);
  struct Insert { const char* amount; const char* cents; };
  for (const CentsColumn& pair : cents_backfill_columns()) {
    const char* unset = pair.unset == CentsColumn::Unset::Zero ? "0" : "NULL";
    // 19.99 * 100 is 1998.9999999999998 in binary: truncation would lose a cent.
    for (Insert row : {Insert{"19.99", unset}, Insert{"-0.125", unset}, Insert{"19.99", "500"},
                       Insert{pair.unset == CentsColumn::Unset::Zero ? "0" : "NULL", unset}}) {
      exec(*g, fmt::format("INSERT INTO {} ({}, {}) VALUES ({}, {})", pair.table, pair.amount_column,
                           pair.cents_column, row.amount, row.cents));
    }
  }
  ASSERT_TRUE(backfill_cents_columns(*g));

  for (const CentsColumn& pair : cents_backfill_columns()) {
    auto values = query_rows(*g,
                             fmt::format("SELECT {} FROM {} WHERE {} IS NOT NULL OR {} IS NOT NULL ORDER BY row_id",
                                         pair.cents_column, pair.table, pair.amount_column, pair.cents_column),
                             {}, [](const Row& r) { return r.get_optional_int64(0); });
    ASSERT_TRUE(values) << pair.table;
    // Rows of the table's other pairs are NULL here and filtered out, as is
    // the NULL/NULL row of the NULL form; an amount of 0 keeps its 0 cents.
    std::vector<std::optional<std::int64_t>> expected = {1999, -13, 500};
    if (pair.unset == CentsColumn::Unset::Zero) expected.push_back(0);
    EXPECT_EQ(*values, expected) << pair.table << "." << pair.cents_column;
  }
}

TEST_F(DbCentsBackfill, RunsOnlyForDatabasesStoredBelowVersionThree) {
  const PlainStep step = cents_backfill_step();
  EXPECT_EQ(step.runs_below, 3);
  auto g = guard();
  auto missing = step.body(*g);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no such table: products");
}

}  // namespace
}  // namespace pos::db
