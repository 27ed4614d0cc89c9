#include "db/transaction.hpp"

#include <utility>

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::db {

bool is_plain_identifier(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

// ---- Transaction ------------------------------------------------------------------

Result<Transaction> Transaction::immediate(Connection& connection) {
  TRY(conn_execute_batch(connection, "BEGIN IMMEDIATE"));
  return Transaction(connection);
}

Result<Transaction> Transaction::deferred(Connection& connection) {
  TRY(conn_execute_batch(connection, "BEGIN DEFERRED"));
  return Transaction(connection);
}

Transaction::Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}

Transaction::~Transaction() {
  if (connection_ != nullptr && !connection_->autocommit())
    (void)conn_execute_batch(*connection_, "ROLLBACK");
}

Result<void> Transaction::commit() {
  Connection* connection = std::exchange(connection_, nullptr);
  if (connection == nullptr) return {};
  auto committed = conn_execute_batch(*connection, "COMMIT");
  if (!committed && !connection->autocommit()) (void)conn_execute_batch(*connection, "ROLLBACK");
  return committed;
}

// ---- Savepoint ------------------------------------------------------------------------

Result<Savepoint> Savepoint::begin(Connection& connection, std::string_view name) {
  if (!is_plain_identifier(name))
    return std::unexpected(DbError("Invalid savepoint name: " + std::string(name), ErrorKind::Database));
  const bool outermost = connection.autocommit();
  TRY(conn_execute_batch(connection, "SAVEPOINT " + std::string(name)));
  return Savepoint(connection, std::string(name), outermost);
}

Savepoint::Savepoint(Savepoint&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      name_(std::move(other.name_)),
      outermost_(other.outermost_) {}

Savepoint::~Savepoint() {
  if (connection_ != nullptr) (void)rollback();
}

Result<void> Savepoint::release() {
  Connection* connection = connection_;
  if (connection == nullptr) return {};
  auto released = conn_execute_batch(*connection, "RELEASE " + name_);
  if (!released) {
    (void)rollback();
    return released;
  }
  connection_ = nullptr;
  return {};
}

Result<void> Savepoint::rollback() {
  Connection* connection = std::exchange(connection_, nullptr);
  if (connection == nullptr) return {};
  auto rolled_back = conn_execute_batch(*connection, "ROLLBACK TO " + name_ + "; RELEASE " + name_);
  // Whatever failed above, an outermost savepoint must not leave a
  // transaction open on the shared connection.
  if (outermost_ && !connection->autocommit()) (void)conn_execute_batch(*connection, "ROLLBACK");
  return rolled_back;
}

Result<void> run_in_savepoint(Connection& connection, std::string_view name,
                              const std::function<Result<void>(Connection&)>& body,
                              const std::function<Error(const Error&, const Error&)>& both_failed) {
  if (!is_plain_identifier(name)) return std::unexpected(DbError("Invalid savepoint name", ErrorKind::Database));
  const std::string savepoint(name);
  TRY(conn_execute_no_params(connection, "SAVEPOINT " + savepoint));
  auto done = body(connection);
  if (done) {
    // Releasing the outermost savepoint is its commit; when that fails the
    // savepoint is rolled back so the connection is left in autocommit mode.
    auto released = conn_execute_no_params(connection, "RELEASE " + savepoint);
    if (released) return {};
    done = std::unexpected(released.error());
  }
  auto rolled_back = conn_execute_batch(connection, "ROLLBACK TO " + savepoint + "; RELEASE " + savepoint);
  if (rolled_back) return std::unexpected(done.error());
  return std::unexpected(both_failed(done.error(), rolled_back.error()));
}

}  // namespace pos::db
