// Transactions and savepoints on a held connection. A scope that ends
// without commit (an early return on an error included) rolls back, and a
// COMMIT or outermost RELEASE that fails is rolled back at once, so the next
// operation always finds the connection in autocommit mode.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::db {

class Transaction {
 public:
  // "BEGIN IMMEDIATE": takes SQLite's write lock at the start, the form of
  // every write operation.
  static Result<Transaction> immediate(Connection& connection);
  // "BEGIN DEFERRED", for the few operations that read before they write.
  static Result<Transaction> deferred(Connection& connection);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // finish_transaction: rolls back whatever is still open.
  ~Transaction();

  // tx_commit: "COMMIT"; when it fails, "ROLLBACK" runs before the commit's
  // error is returned.
  Result<void> commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}
  Connection* connection_;
};

class Savepoint {
 public:
  // "SAVEPOINT <name>". The name is an identifier chosen by our code
  // (letters, digits, underscores); anything else is refused.
  static Result<Savepoint> begin(Connection& connection, std::string_view name);

  Savepoint(Savepoint&& other) noexcept;
  Savepoint& operator=(Savepoint&&) = delete;
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  // Rolls back to the savepoint and releases it unless it was released.
  ~Savepoint();

  const std::string& name() const { return name_; }

  // "RELEASE <name>". When the release fails (outside a transaction it is
  // the commit), the savepoint is rolled back and released and the release's
  // error is returned.
  Result<void> release();
  // "ROLLBACK TO <name>; RELEASE <name>".
  Result<void> rollback();

 private:
  Savepoint(Connection& connection, std::string name, bool outermost)
      : connection_(&connection), name_(std::move(name)), outermost_(outermost) {}
  Connection* connection_;
  std::string name_;
  bool outermost_;  // opened outside a transaction: its release is the commit
};

// Runs `body` inside SAVEPOINT `name` and releases it; a failing body (or
// release) is rolled back and its error returned. When the rollback fails
// too, `both_failed(body_error, rollback_error)` makes the error, so the
// caller can say that its changes may be left half-done.
Result<void> run_in_savepoint(Connection& connection, std::string_view name,
                              const std::function<Result<void>(Connection&)>& body,
                              const std::function<Error(const Error&, const Error&)>& both_failed);

// True for names that may stand in SQL as a savepoint, table or column
// identifier without quoting: [A-Za-z_][A-Za-z0-9_]*.
bool is_plain_identifier(std::string_view name);

}  // namespace pos::db
