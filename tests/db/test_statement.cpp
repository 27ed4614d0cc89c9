// Statements on a held connection: parameter binding and counting, execute
// versus query, exact-storage-class column reads, batches and SQLite's own
// failure texts.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "db/db_error.hpp"
#include "db/shared_queries.hpp"
#include "db/statement.hpp"
#include "db_test_support.hpp"

namespace pos::db {
namespace {

using ::testing::HasSubstr;

class DbStatement : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT UNIQUE, qty INTEGER, v)");
  }
};

TEST_F(DbStatement, WrongParameterCountFailsBeforeAnythingRuns) {
  auto g = guard();
  exec(*g, "INSERT INTO t (name, qty) VALUES ('a', 1)");
  struct Case {
    const char* sql;
    std::vector<SqlValue> values;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"UPDATE t SET qty = 9 WHERE id = ?1", {SqlValue(std::int64_t{1}), SqlValue(std::int64_t{2})},
       "Wrong number of parameters passed to query. Got 2, needed 1"},
      {"UPDATE t SET qty = 9 WHERE id = ?1", {}, "Wrong number of parameters passed to query. Got 0, needed 1"},
      {"UPDATE t SET qty = ?2 WHERE id = ?1", {SqlValue(std::int64_t{1})},
       "Wrong number of parameters passed to query. Got 1, needed 2"},
      // Values left over past the last position count as one more.
      {"UPDATE t SET qty = 9 WHERE id = ?1",
       {SqlValue(std::int64_t{1}), SqlValue(std::int64_t{2}), SqlValue(std::int64_t{3})},
       "Wrong number of parameters passed to query. Got 2, needed 1"},
  };
  for (const Case& c : cases) {
    auto done = conn_execute_boxed_params(*g, c.sql, c.values);
    ASSERT_FALSE(done) << c.sql;
    EXPECT_EQ(done.error().message, c.expected);
  }
  auto no_params = conn_execute_no_params(*g, "UPDATE t SET qty = 9 WHERE id = ?1");
  ASSERT_FALSE(no_params);
  EXPECT_EQ(no_params.error().message, "Wrong number of parameters passed to query. Got 0, needed 1");
  EXPECT_EQ(scalar_int(*g, "SELECT qty FROM t"), 1);
}

TEST_F(DbStatement, ExecuteAnswersChangedRowsAndRefusesStatementsThatYieldRows) {
  auto g = guard();
  exec(*g, "INSERT INTO t (name, qty) VALUES ('a', 1), ('b', 2), ('c', 3)");
  EXPECT_EQ(conn_execute(*g, "UPDATE t SET qty = qty + 1 WHERE qty >= ?1", {2}).value(), 2);
  EXPECT_EQ(conn_execute(*g, "UPDATE t SET qty = 0 WHERE name = ?1", {"nobody"}).value(), 0);
  EXPECT_EQ(conn_execute(*g, "INSERT INTO t (name) VALUES (?1)", {"d"}).value(), 1);
  EXPECT_EQ(last_insert_rowid(*g), 4);

  auto select = conn_execute(*g, "SELECT * FROM t WHERE qty > ?1", {0});
  ASSERT_FALSE(select);
  EXPECT_EQ(select.error().message, "Execute returned results - did you mean to call query?");
}

TEST_F(DbStatement, OnlyTheFirstStatementOfTheTextIsPrepared) {
  auto g = guard();
  ASSERT_TRUE(conn_execute_no_params(*g, "INSERT INTO t (name) VALUES ('x'); DROP TABLE t"));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM t"), 1);
}

TEST_F(DbStatement, ValuesBindWithTheirStorageClassAndReadBackExactly) {
  auto g = guard();
  const std::string text_with_nul("a\0b \xd8\xb9\xe2\x80\x94", 9);
  const Bytes blob = {0x00, 0xff, 0x10};
  const std::optional<std::string> none;
  const std::optional<std::int64_t> some = 42;
  struct Case {
    Param param;
    const char* type;
  };
  const std::vector<Case> cases = {
      {Param(std::numeric_limits<std::int64_t>::min()), "integer"},
      {Param(2.5), "real"},
      {Param(text_with_nul), "text"},
      {Param(blob), "blob"},
      {Param(Bytes{}), "blob"},
      {Param(std::string_view{}), "text"},
      {Param(std::string()), "text"},
      {Param(nullptr), "null"},
      {Param(none), "null"},
      {Param(some), "integer"},
      {Param(true), "integer"},
  };
  for (const Case& c : cases) {
    auto type = query_row(*g, "SELECT typeof(?1)", {c.param}, read_text);
    ASSERT_TRUE(type);
    EXPECT_EQ(*type, c.type);
  }
  EXPECT_EQ(query_row(*g, "SELECT ?1", {text_with_nul}, read_text).value(), text_with_nul);
  EXPECT_EQ(query_row(*g, "SELECT ?1", {blob}, [](const Row& r) { return r.get_blob(0); }).value(), blob);
  EXPECT_EQ(query_row(*g, "SELECT ?1", {std::numeric_limits<std::int64_t>::max()}, read_int64).value(),
            std::numeric_limits<std::int64_t>::max());
}

TEST_F(DbStatement, ColumnReadersAcceptOnlyTheirStorageClasses) {
  auto g = guard();
  struct Case {
    const char* select;  // one column named v
    std::function<Result<std::string>(const Row&)> read;
    std::string expected;  // the value as text, or the failure text
  };
  auto as_text = [](auto reader) {
    return [reader](const Row& row) -> Result<std::string> {
      auto value = TRY(reader(row));
      if constexpr (requires { value.has_value(); }) {
        if (!value) return std::string("none");
        return fmt::format("{}", *value);
      } else {
        return fmt::format("{}", value);
      }
    };
  };
  auto int64 = as_text([](const Row& r) { return r.get_int64(0); });
  auto opt_int64 = as_text([](const Row& r) { return r.get_optional_int64(0); });
  auto real = as_text([](const Row& r) { return r.get_double(0); });
  auto text = as_text([](const Row& r) { return r.get_text(0); });
  auto opt_text = as_text([](const Row& r) { return r.get_optional_text(0); });
  auto column_5 = as_text([](const Row& r) { return r.get_int64(5); });
  const std::vector<Case> cases = {
      {"SELECT 7 AS v", int64, "7"},
      {"SELECT NULL AS v", int64, "Invalid column type Null at index: 0, name: v"},
      {"SELECT 1.5 AS v", int64, "Invalid column type Real at index: 0, name: v"},
      {"SELECT '7' AS v", int64, "Invalid column type Text at index: 0, name: v"},
      {"SELECT NULL AS v", opt_int64, "none"},
      {"SELECT 'x' AS v", opt_int64, "Invalid column type Text at index: 0, name: v"},
      {"SELECT 3 AS v", real, "3"},
      {"SELECT x'00' AS v", real, "Invalid column type Blob at index: 0, name: v"},
      {"SELECT 'é' AS v", text, "é"},
      {"SELECT NULL AS v", text, "Invalid column type Null at index: 0, name: v"},
      {"SELECT 5 AS v", text, "Invalid column type Integer at index: 0, name: v"},
      {"SELECT CAST(x'41ff42' AS TEXT) AS v", text,
       "Conversion error from type Text at index: 0, invalid utf-8 sequence of 1 bytes from index 1"},
      {"SELECT CAST(x'41e282' AS TEXT) AS v", text,
       "Conversion error from type Text at index: 0, incomplete utf-8 byte sequence from index 1"},
      {"SELECT NULL AS v", opt_text, "none"},
      {"SELECT 1 AS v", column_5, "Invalid column index: 5"},
  };
  for (const Case& c : cases) {
    auto value = query_row(*g, c.select, {}, c.read);
    EXPECT_EQ(value ? *value : value.error().message, c.expected) << c.select;
  }
}

TEST_F(DbStatement, OneRowQueriesTellNoRowFromFailure) {
  auto g = guard();
  exec(*g, "INSERT INTO t (name, qty) VALUES ('a', 1), ('b', 2)");
  auto none = query_row(*g, "SELECT qty FROM t WHERE name = ?1", {"zz"}, read_int64);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, "Query returned no rows");
  EXPECT_TRUE(is_no_rows(none.error()));

  EXPECT_EQ(query_optional_row(*g, "SELECT qty FROM t WHERE name = ?1", {"zz"}, read_int64).value(), std::nullopt);
  EXPECT_EQ(query_optional_row(*g, "SELECT qty FROM t WHERE name = ?1", {"b"}, read_int64).value(), 2);
  auto broken = query_optional_row(*g, "SELECT qty FROM missing", {}, read_int64);
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().message, "no such table: missing");

  auto all = query_rows(*g, "SELECT name FROM t ORDER BY name", {}, read_text);
  EXPECT_EQ(all.value(), (std::vector<std::string>{"a", "b"}));

  // A prepared statement can be run again with new values.
  auto insert = conn_prepare(*g, "INSERT INTO t (name, qty) VALUES (?1, ?2)").value();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(insert.execute({fmt::format("n{}", i), i}));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM t"), 5);
}

TEST_F(DbStatement, SqliteFailuresCarryTheirMessageAndKind) {
  auto g = guard();
  exec(*g, "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
           "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id))");
  exec(*g, "INSERT INTO t (name) VALUES ('a')");
  struct Case {
    const char* sql;
    const char* message;
    ErrorKind kind;
  };
  for (const Case& c : {Case{"INSERT INTO t (name) VALUES ('a')", "UNIQUE constraint failed: t.name", ErrorKind::Conflict},
                        Case{"INSERT INTO child VALUES (99)", "FOREIGN KEY constraint failed", ErrorKind::Conflict},
                        Case{"SELEC 1", "near \"SELEC\": syntax error", ErrorKind::Database},
                        Case{"INSERT INTO nowhere VALUES (1)", "no such table: nowhere", ErrorKind::Database}}) {
    auto done = conn_execute_no_params(*g, c.sql);
    ASSERT_FALSE(done) << c.sql;
    EXPECT_EQ(done.error().message, c.message);
    EXPECT_EQ(done.error().kind, c.kind) << c.sql;
  }
  EXPECT_EQ(sqlite_error_without_message(5).message, "Error code 5: database is locked");
  EXPECT_EQ(sqlite_error_without_message(2067).message, "Error code 2067: constraint failed");
}

TEST_F(DbStatement, BatchRunsInOrderAndStopsAtTheFirstFailure) {
  auto g = guard();
  auto done = conn_execute_batch(*g,
                                 "-- comment\n INSERT INTO t (name) VALUES ('one');\n"
                                 "SELECT * FROM t;  /* a row is ignored */\n"
                                 "INSERT INTO t (name) VALUES ('two');"
                                 "INSERT INTO t (name) VALUES ('one');"
                                 "INSERT INTO t (name) VALUES ('three');");
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message, "UNIQUE constraint failed: t.name");
  EXPECT_EQ(query_rows(*g, "SELECT name FROM t ORDER BY id", {}, read_text).value(),
            (std::vector<std::string>{"one", "two"}));

  auto with_param = conn_execute_batch(*g, "INSERT INTO t (name) VALUES ('four'); DELETE FROM t WHERE name = ?1");
  ASSERT_FALSE(with_param);
  EXPECT_EQ(with_param.error().message, "Wrong number of parameters passed to query. Got 0, needed 1");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM t"), 3);
}

TEST_F(DbStatement, SharedOneRowQueriesKeepNullsApartFromMissingRows) {
  auto g = guard();
  exec(*g,
       "CREATE TABLE phone_registrations (id INTEGER PRIMARY KEY, brand TEXT, model TEXT, seller_name TEXT);"
       "INSERT INTO phone_registrations VALUES (1, 'Nova', NULL, 'Sam');"
       "CREATE TABLE products (barcode TEXT, cost_price_cents INTEGER);"
       "INSERT INTO products VALUES ('111', 250), ('222', NULL)");
  auto phone = select_phone_brand_model_seller(*g, 1).value();
  EXPECT_EQ(phone.brand + "|" + phone.model + "|" + phone.seller_name, "Nova||Sam");
  EXPECT_EQ(select_phone_brand_model_seller(*g, 2).error().message, "Query returned no rows");
  EXPECT_EQ(select_products_cost_price_cents(*g, "111").value(), 250);
  EXPECT_EQ(select_products_cost_price_cents(*g, "222").value(), std::nullopt);
  EXPECT_EQ(select_products_cost_price_cents(*g, "333").error().message, "Query returned no rows");
}

TEST(DbError, InvalidInputErrorsShowExactlyTheirMessage) {
  for (std::string message : {"Rental contract not found", "", "Prix — سعر"}) {
    Result<int> refused = sql_invalid_input_error_owned(message);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, message);
    EXPECT_EQ(refused.error().kind, ErrorKind::InvalidInput);
  }
  EXPECT_EQ(sql_invalid_input_error("already_clocked_in").error().message, "already_clocked_in");
  EXPECT_EQ(sql_error_from_message("sh-1").error().message, "set_schedule_shift_user: shift 'sh-1' not found");
}

}  // namespace
}  // namespace pos::db

namespace pos::db {
namespace {

// A kept statement is the same prepared statement the next time, comes back
// reset with no bindings (an abandoned read holds nothing open), and still
// sees a column added after it was prepared.
TEST_F(DbStatement, CachedStatementsAreReusedResetAndFollowSchemaChanges) {
  auto g = guard();
  exec(*g, "CREATE TABLE kept (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO kept (v) VALUES ('a'), ('b')");
  sqlite3_stmt* first = nullptr;
  {
    auto statement = conn_prepare_cached(*g, "SELECT * FROM kept WHERE id >= ?1 ORDER BY id");
    ASSERT_TRUE(statement);
    first = statement->handle();
    ASSERT_TRUE(statement->bind({std::int64_t{1}}));
    auto row = statement->step();
    ASSERT_TRUE(row && *row);  // left in the middle of its rows
  }
  // Given back reset: it holds no read open.
  EXPECT_EQ(sqlite3_stmt_busy(first), 0);
  exec(*g, "INSERT INTO kept (v) VALUES ('c')");
  exec(*g, "ALTER TABLE kept ADD COLUMN w TEXT DEFAULT 'x'");
  auto again = conn_prepare_cached(*g, "SELECT * FROM kept WHERE id >= ?1 ORDER BY id");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->handle(), first);
  auto rows = query_row(*again, Statement::as_span({std::int64_t{3}}), [](const Row& r) -> Result<std::string> {
    return TRY(r.get_text(1)) + TRY(r.get_text(2));
  });
  ASSERT_TRUE(rows) << rows.error().message;
  EXPECT_EQ(*rows, "cx");
  // A text that was never kept is prepared anew.
  auto other_text = conn_prepare_cached(*g, "SELECT v FROM kept");
  ASSERT_TRUE(other_text);
  EXPECT_NE(other_text->handle(), first);
}

}  // namespace
}  // namespace pos::db
