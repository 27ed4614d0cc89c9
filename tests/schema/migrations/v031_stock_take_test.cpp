// Migration v31: stock takes of the single-table form become snapshot
// sessions with lines, including rows with NULL columns that older releases
// let in, and a second run finds them already moved.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "schema/migrations/v026_v049.hpp"
#include "db/transaction.hpp"
#include "v025_database_fixture.hpp"

namespace pos::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class StockTakeUnification : public V25Database {
 protected:
  void SetUp() override {
    V25Database::SetUp();
    auto g = guard();
    exec(*g, R"sql(
      INSERT INTO stock_take_sessions (session_number, status, started_at) VALUES ('ST-8', 'open', 'earlier');
      INSERT INTO stock_takes (id, session_id, name, status, started_at, completed_at, started_by,
                               total_products, counted_products, discrepancies, notes, items_json) VALUES
        (1, 'ST-1', 'Shelf A', 'completed', '2024-01-01', '2024-01-02', 'Ana', 3, 3, 1, 'ok',
         '[{"barcode":"123","expected_quantity":5,"counted_quantity":3,"status":"counted"},
           {"barcode":9,"product_name":"Tea","expected_quantity":5.5,"counted_quantity":2},
           7,
           {"barcode":"big","product_name":"Bolts","expected_quantity":4294967301,"counted_quantity":3}]'),
        (2, 'ST-2', 'Shelf B', 'cancelled', '2024-02-01', '2024-02-02', 'Bo', 0, 0, 0, '', '{"barcode":"1"}'),
        (3, 'ST-3', 'Shelf C', 'in_progress', '2024-03-01', '', 'Bo', 0, 0, 0, '', 'not json'),
        (4, 'ST-4', 'Shelf D', 'paused', '2024-04-01', '2024-04-02', 'Bo', 0, 0, 0, '', '[]'),
        (5, 'ST-1', 'Shelf A again', 'completed', '2024-05-01', '2024-05-02', 'Ana', 0, 0, 0, '', '[{}]'),
        (6, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),
        (7, 'ST-7', 'Shelf G', 'completed', '2024-07-01', '', NULL, 'many', 2.5, NULL, NULL, '[]'),
        (8, 'ST-8', 'Shelf H', 'completed', '2024-08-01', '2024-08-02', 'Ana', 0, 0, 0, '', '[{}]');
    )sql");
  }
};

TEST_F(StockTakeUnification, EveryLegacyStockTakeBecomesOneSnapshotSessionWithItsLines) {
  auto g = guard();
  LogCapture log;
  ASSERT_TRUE(migrate(*g, 31));

  // session, status, started_by, started_at, committed_at, cancelled_at, notes, mode
  EXPECT_THAT(rows(*g, "SELECT session_number, status, started_by, started_at, committed_at, cancelled_at, notes, mode "
                       "FROM stock_take_sessions ORDER BY id"),
              ElementsAreArray({
                  "ST-8|open|<null>|earlier|<null>|<null>|<null>|scan",
                  "ST-1|committed|Ana|2024-01-01|2024-01-02|<null>|ok|snapshot",
                  "ST-2|cancelled|Bo|2024-02-01|<null>|2024-02-02||snapshot",
                  "ST-3|open|Bo|2024-03-01|<null>|<null>||snapshot",
                  "ST-4|cancelled|Bo|2024-04-01|<null>|<null>||snapshot",
                  // A row of NULLs still moves, under a number made from its id.
                  "legacy-stock-take-6|cancelled|<null>||<null>|<null>|<null>|snapshot",
                  "ST-7|committed|<null>|2024-07-01||<null>|<null>|snapshot",
              }));
  EXPECT_THAT(rows(*g, "SELECT l.product_barcode, l.product_name, l.expected_qty, l.counted_qty, l.variance, l.approved "
                       "FROM stock_take_lines l JOIN stock_take_sessions s ON s.id = l.session_id "
                       "WHERE s.session_number = 'ST-1' ORDER BY l.id"),
              ElementsAre("123|Unknown|5|3|-2|1", "|Tea|0|2|2|0", "|Unknown|0|0|0|0", "big|Bolts|5|3|-2|0"));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM stock_take_lines"), 4) << "only ST-1 had lines to move";
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM stock_takes"), 8) << "the legacy rows stay";
  EXPECT_TRUE(has_line(log, "info|Migrated 6 stock-take sessions from stock_takes to stock_take_sessions"));
}

TEST_F(StockTakeUnification, ASecondRunMovesNothingAgain) {
  auto g = guard();
  ASSERT_TRUE(migrate(*g, 31));
  const auto sessions = rows(*g, "SELECT * FROM stock_take_sessions ORDER BY id");
  const auto lines = rows(*g, "SELECT * FROM stock_take_lines ORDER BY id");

  LogCapture log;
  auto savepoint = db::Savepoint::begin(*g, "again");
  ASSERT_TRUE(savepoint);
  ASSERT_TRUE(db::migration_v31(*g));
  ASSERT_TRUE(savepoint->release());
  EXPECT_EQ(rows(*g, "SELECT * FROM stock_take_sessions ORDER BY id"), sessions);
  EXPECT_EQ(rows(*g, "SELECT * FROM stock_take_lines ORDER BY id"), lines);
  EXPECT_TRUE(has_line(log, "info|Migrated 0 stock-take sessions from stock_takes to stock_take_sessions"));
}

TEST_F(StockTakeUnification, ALineThatCannotBeWrittenUndoesEverySessionOfTheRun) {
  auto g = guard();
  // Lines of the first stock take are refused: nothing of the run may stay.
  exec(*g, R"(CREATE TRIGGER refuse_line BEFORE INSERT ON stock_take_lines
              WHEN NEW.product_barcode = 'big' BEGIN SELECT RAISE(ABORT, 'line refused'); END)");
  ASSERT_FALSE(migrate(*g, 31));
  EXPECT_THAT(rows(*g, "SELECT session_number FROM stock_take_sessions"), ElementsAre("ST-8"));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM stock_take_lines"), 0);
  EXPECT_EQ(setting(*g, "db_schema_version"), "30");
}

}  // namespace
}  // namespace pos::test
