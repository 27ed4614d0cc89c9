// Transactions and savepoints: nothing of an uncommitted scope survives, and
// a failed COMMIT never leaves a transaction open on the shared connection.
#include <gtest/gtest.h>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db_test_support.hpp"

namespace pos::db {
namespace {

class DbTransaction : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g,
         "CREATE TABLE t (name TEXT UNIQUE);"
         "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
         "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
  }

  std::int64_t rows(Connection& c, const char* table) {
    return scalar_int(c, std::string("SELECT COUNT(*) FROM ") + table);
  }
};

TEST_F(DbTransaction, ScopeEndingWithoutCommitLeavesNoTrace) {
  auto g = guard();
  // A write operation that fails half-way through, the usual way.
  auto operation = [&]() -> Result<void> {
    auto tx = TRY(Transaction::immediate(*g));
    TRY(conn_execute(*g, "INSERT INTO t VALUES (?1)", {"first"}));
    TRY(conn_execute(*g, "INSERT INTO t VALUES (?1)", {"first"}));  // fails: unique
    return tx.commit();
  };
  EXPECT_FALSE(operation());
  EXPECT_TRUE(g->autocommit());
  EXPECT_EQ(rows(*g, "t"), 0);

  // A statement that yields a row has already inserted it; the rollback
  // undoes that too.
  {
    auto tx = Transaction::immediate(*g).value();
    auto returning = conn_execute(*g, "INSERT INTO t VALUES ('r') RETURNING name", {});
    ASSERT_FALSE(returning);
  }
  EXPECT_EQ(rows(*g, "t"), 0);

  {
    auto tx = Transaction::deferred(*g).value();
    ASSERT_TRUE(conn_execute(*g, "INSERT INTO t VALUES (?1)", {"kept"}));
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(rows(*g, "t"), 1);
}

TEST_F(DbTransaction, FailedCommitIsRolledBackAndReturned) {
  auto g = guard();
  auto tx = Transaction::immediate(*g).value();
  ASSERT_TRUE(conn_execute(*g, "INSERT INTO t VALUES ('orphan owner')", {}));
  ASSERT_TRUE(conn_execute(*g, "INSERT INTO child VALUES (42)", {}));  // checked at COMMIT
  auto committed = tx.commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().message, "FOREIGN KEY constraint failed");
  EXPECT_TRUE(g->autocommit());
  EXPECT_EQ(rows(*g, "t"), 0);
  EXPECT_EQ(rows(*g, "child"), 0);
  // The connection takes the next transaction normally.
  auto next = Transaction::immediate(*g);
  ASSERT_TRUE(next);
  ASSERT_TRUE(next->commit());
}

TEST_F(DbTransaction, SavepointsReleaseRollBackAndNest) {
  auto g = guard();
  {
    auto outer = Savepoint::begin(*g, "outer_step").value();
    ASSERT_TRUE(conn_execute(*g, "INSERT INTO t VALUES ('outer')", {}));
    {
      auto inner = Savepoint::begin(*g, "inner_step").value();
      ASSERT_TRUE(conn_execute(*g, "INSERT INTO t VALUES ('inner')", {}));
    }  // dropped: only the inner work goes
    ASSERT_TRUE(outer.release());
  }
  EXPECT_TRUE(g->autocommit());
  EXPECT_EQ(query_rows(*g, "SELECT name FROM t", {}, read_text).value(), std::vector<std::string>{"outer"});

  auto explicit_rollback = Savepoint::begin(*g, "undo").value();
  ASSERT_TRUE(conn_execute(*g, "INSERT INTO t VALUES ('undone')", {}));
  ASSERT_TRUE(explicit_rollback.rollback());
  EXPECT_TRUE(g->autocommit());
  EXPECT_EQ(rows(*g, "t"), 1);
}

TEST_F(DbTransaction, FailedOutermostReleaseIsRolledBack) {
  auto g = guard();
  auto savepoint = Savepoint::begin(*g, "step").value();
  ASSERT_TRUE(conn_execute(*g, "INSERT INTO t VALUES ('x')", {}));
  ASSERT_TRUE(conn_execute(*g, "INSERT INTO child VALUES (7)", {}));
  auto released = savepoint.release();
  ASSERT_FALSE(released);
  EXPECT_EQ(released.error().message, "FOREIGN KEY constraint failed");
  EXPECT_TRUE(g->autocommit());
  EXPECT_EQ(rows(*g, "t"), 0);
}

TEST_F(DbTransaction, SavepointNamesMustBePlainIdentifiers) {
  auto g = guard();
  for (const char* name : {"", "1abc", "a b", "x; DROP TABLE t", "sp\"q"}) {
    auto savepoint = Savepoint::begin(*g, name);
    ASSERT_FALSE(savepoint) << name;
    EXPECT_EQ(savepoint.error().message, std::string("Invalid savepoint name: ") + name);
  }
  EXPECT_TRUE(g->autocommit());
  EXPECT_EQ(rows(*g, "t"), 0);
}

}  // namespace
}  // namespace pos::db
