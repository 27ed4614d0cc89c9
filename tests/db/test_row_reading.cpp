// Row reading: exact storage classes with their failure texts, rows as JSON
// objects and as declared records, money in cents.
#include <gtest/gtest.h>

#include "db/row_reading.hpp"
#include "db_test_support.hpp"
#include "json/writer.hpp"

namespace {

using namespace pos::db;
using pos::Result;

struct Refund {
  std::int64_t id = 0;
  std::string reason;
  std::optional<std::int32_t> count;
  double total = 0;
  bool open = false;
};
POS_RECORD(Refund, "Refund", field("id", &Refund::id, required), field("reason", &Refund::reason, required),
           field("count", &Refund::count, optional), field("total", &Refund::total, required),
           field("open", &Refund::open, required));

class DbRowReading : public pos::test::DbTest {
 protected:
  // The outcome of reading column 0 of "SELECT <expr> AS v" with `read`.
  template <class Read>
  std::string one(const std::string& expr, Read read) {
    auto g = guard();
    auto value = query_row(*g, "SELECT " + expr + " AS v", {}, [&](const Row& row) { return read(row); });
    if (!value) return value.error().message;
    return "OK";
  }
};

TEST_F(DbRowReading, ReadsAcceptOnlyTheirStorageClasses) {
  auto int64 = [](const Row& r) { return r.get_int64(0); };
  auto int32 = [](const Row& r) { return r.get_int32(0); };
  auto text = [](const Row& r) { return r.get_text(0); };
  auto real = [](const Row& r) { return r.get_double(0); };
  auto flag = [](const Row& r) { return r.get_bool(0); };
  EXPECT_EQ(one("NULL", text), "Invalid column type Null at index: 0, name: v");
  EXPECT_EQ(one("5.0", int64), "Invalid column type Real at index: 0, name: v");
  EXPECT_EQ(one("'12'", int64), "Invalid column type Text at index: 0, name: v");
  EXPECT_EQ(one("x'00'", text), "Invalid column type Blob at index: 0, name: v");
  EXPECT_EQ(one("2147483647", int32), "OK");
  EXPECT_EQ(one("-2147483648", int32), "OK");
  EXPECT_EQ(one("2147483648", int32), "Integer 2147483648 out of range at index 0");
  EXPECT_EQ(one("-2147483649", int32), "Integer -2147483649 out of range at index 0");
  EXPECT_EQ(one("7", real), "OK");
  EXPECT_EQ(one("'7'", real), "Invalid column type Text at index: 0, name: v");
  EXPECT_EQ(one("NULL", flag), "Invalid column type Null at index: 0, name: v");
  EXPECT_EQ(one("'1'", flag), "Invalid column type Text at index: 0, name: v");
  EXPECT_EQ(one("CAST(x'C328' AS TEXT)", text),
            "Conversion error from type Text at index: 0, invalid utf-8 sequence of 1 bytes from index 0");
  EXPECT_EQ(one("1", [](const Row& r) { return r.get_int64(3); }), "Invalid column index: 3");

  auto g = guard();
  for (auto [sql, expected] : {std::pair{"SELECT 2", true}, std::pair{"SELECT -1", true}, std::pair{"SELECT 0", false}}) {
    EXPECT_EQ(query_row(*g, sql, {}, flag).value(), expected) << sql;
  }
  EXPECT_EQ(query_row(*g, "SELECT 7", {}, real).value(), 7.0);
}

TEST_F(DbRowReading, ColumnsByNameIgnoreAsciiCase) {
  auto g = guard();
  auto found = query_row(*g, "SELECT 1 AS Points, 2 AS total", {}, [](const Row& r) -> Result<std::int64_t> {
    return r.get_int64(TRY(r.column_index("points")));
  });
  EXPECT_EQ(found.value(), 1);
  auto missing = query_row(*g, "SELECT 1 AS points", {}, [](const Row& r) { return r.column_index("score"); });
  EXPECT_EQ(missing.error().message, "Invalid column name: score");
}

TEST_F(DbRowReading, OneBadRowFailsTheWholeQuery) {
  auto g = guard();
  exec(*g, "CREATE TABLE t (id INTEGER, name TEXT)");
  EXPECT_TRUE(query_rows(*g, "SELECT id FROM t", {}, read_int64).value().empty());
  exec(*g, "INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, NULL), (4, 'd')");
  int calls = 0;
  auto rows = query_rows(*g, "SELECT id, name FROM t ORDER BY id", {}, [&](const Row& r) -> Result<std::string> {
    ++calls;
    return r.get_text(1);
  });
  EXPECT_EQ(rows.error().message, "Invalid column type Null at index: 1, name: name");
  EXPECT_EQ(calls, 3);  // the fourth row is never read
}

TEST_F(DbRowReading, DroppedFailuresAndCents) {
  auto g = guard();
  auto dropped = query_row(*g, "SELECT 'x', NULL, 5", {}, [](const Row& r) -> Result<std::vector<std::optional<std::int64_t>>> {
    return std::vector{drop_failure(r.get_int64(0)), drop_failure(r.get_optional_int64(1)), drop_failure(r.get_int64(2))};
  });
  EXPECT_EQ(dropped.value(), (std::vector<std::optional<std::int64_t>>{std::nullopt, std::nullopt, 5}));
  EXPECT_EQ(cents_to_amount(1999), 19.99);
  EXPECT_EQ(cents_to_amount(-5), -0.05);
  EXPECT_EQ(cents_to_amount(-250), -2.5);
  EXPECT_EQ(pos::json::json_value_to_text(pos::json::Value(cents_to_amount(0))), "0.0");
}

TEST_F(DbRowReading, JsonRowsComeOutWithSortedKeys) {
  auto g = guard();
  auto object = query_row(*g, "SELECT 'damaged', 3, 1250, NULL, 1e999", {}, [](const Row& r) {
    return read_json_row(r, {{"reason", 0, ColumnKind::Text},
                             {"count", 1, ColumnKind::Int32},
                             {"total_refund_cents", 2, ColumnKind::Int64},
                             {"note", 3, ColumnKind::OptionalText},
                             {"ratio", 4, ColumnKind::Real}});
  });
  ASSERT_TRUE(object) << object.error().message;
  EXPECT_EQ(pos::json::json_value_to_text(*object),
            R"({"count":3,"note":null,"ratio":null,"reason":"damaged","total_refund_cents":1250})");
}

TEST_F(DbRowReading, DeclaredRecordsReadColumnByField) {
  auto g = guard();
  auto refund = query_row(*g, "SELECT 9, 'late', NULL, 12, 1", {}, read_record_row<Refund>);
  ASSERT_TRUE(refund) << refund.error().message;
  EXPECT_EQ(refund->id, 9);
  EXPECT_FALSE(refund->count.has_value());
  EXPECT_EQ(refund->total, 12.0);
  EXPECT_TRUE(refund->open);
  auto bad = query_row(*g, "SELECT 9, NULL AS reason, NULL, 12, 1", {}, read_record_row<Refund>);
  EXPECT_EQ(bad.error().message, "Invalid column type Null at index: 1, name: reason");
}

}  // namespace
