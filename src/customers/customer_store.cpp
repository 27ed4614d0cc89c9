// Adding, editing and deleting customers.
#include "customers/customer_store.hpp"

#include <ctime>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {
namespace {

std::string stored_phone_list(const std::optional<std::string>& phones_json) {
  if (!phones_json || db::trim_unicode(*phones_json).empty()) return "[]";
  return *phones_json;
}

constexpr std::string_view kEditColumns =
    "name=?1, phone=?2, email=?3, address=?4, notes=?5, tags=?6, preferred_size=?7, preferred_fit=?8, "
    "phones_json=?9, updated_at=?10";

}  // namespace

std::string local_edit_time(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  const auto length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, length);
}

Result<std::int64_t> db_add_customer(db::Database& database, std::string_view customer_id,
                                     const CustomerFields& fields) {
  auto guard = TRY(database.conn());
  // The check and the insertion share one write transaction, so two tills
  // adding the same public id at once cannot both get in.
  auto transaction = TRY(db::Transaction::immediate(*guard));
  const bool taken =
      TRY(db::query_row(*guard, "SELECT EXISTS(SELECT 1 FROM customers WHERE customer_id = ?1 AND deleted_at IS NULL)",
                        {customer_id}, [](const db::Row& row) { return row.get_bool(0); }));
  if (taken) return std::unexpected(db::invalid_parameter_error("A customer with this customer_id already exists"));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO customers (customer_id, name, phone, email, address, notes, tags, phones_json) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       {customer_id, fields.name, fields.phone, fields.email, fields.address, fields.notes, fields.tags,
                        stored_phone_list(fields.phones_json)}));
  const auto id = db::last_insert_rowid(*guard);
  TRY(transaction.commit());
  return id;
}

Result<void> db_update_customer(db::Database& database, std::int64_t id, const CustomerFields& fields,
                                std::chrono::system_clock::time_point now) {
  static const std::string sql = "UPDATE customers SET " + std::string(kEditColumns) + " WHERE id=?11";
  auto guard = TRY(database.conn());
  const auto changed = TRY(db::conn_execute(
      *guard, sql,
      {fields.name, fields.phone, fields.email, fields.address, fields.notes, fields.tags, fields.preferred_size,
       fields.preferred_fit, stored_phone_list(fields.phones_json), local_edit_time(now), id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<void> db_update_customer_by_public_id(db::Database& database, std::string_view customer_id,
                                             const CustomerFields& fields, std::int64_t expected_version,
                                             std::chrono::system_clock::time_point now) {
  // A deleted row is edited only when no live customer carries the id, so a
  // public id given again after a deletion edits the new customer alone.
  static const std::string sql =
      "UPDATE customers SET " + std::string(kEditColumns) +
      ", version=COALESCE(version, 1)+1 WHERE customer_id=?11 AND COALESCE(version, 1)=?12 AND (deleted_at IS NULL "
      "OR NOT EXISTS (SELECT 1 FROM customers live WHERE live.customer_id=?11 AND live.deleted_at IS NULL))";
  auto guard = TRY(database.conn());
  {
    auto transaction = TRY(db::Transaction::immediate(*guard));
    const auto changed =
        TRY(db::conn_execute(*guard, sql,
                             {fields.name, fields.phone, fields.email, fields.address, fields.notes, fields.tags,
                              fields.preferred_size, fields.preferred_fit, stored_phone_list(fields.phones_json),
                              local_edit_time(now), customer_id, expected_version}));
    if (changed == 1) return transaction.commit();
    // Leaving the scope rolls back whatever several rows took.
  }
  auto exists = db::query_row(*guard, "SELECT COUNT(*) > 0 FROM customers WHERE customer_id=?1", {customer_id},
                              [](const db::Row& row) { return row.get_bool(0); });
  if (exists && *exists) {
    return std::unexpected(
        db::invalid_parameter_error("Customer was modified by another session. Please refresh and try again."));
  }
  return std::unexpected(db::no_rows_error());
}

Result<void> db_delete_customer(db::Database& database, std::int64_t id) {
  auto guard = TRY(database.conn());
  const auto changed = TRY(db::conn_execute(
      *guard, "UPDATE customers SET deleted_at=CURRENT_TIMESTAMP, updated_at=CURRENT_TIMESTAMP WHERE id=?1", {id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<void> db_delete_customer_by_public_id(db::Database& database, std::string_view customer_id) {
  auto guard = TRY(database.conn());
  auto transaction = TRY(db::Transaction::immediate(*guard));
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE customers SET deleted_at=CURRENT_TIMESTAMP, "
                                            "updated_at=CURRENT_TIMESTAMP WHERE customer_id=?1 AND deleted_at IS NULL",
                                            {customer_id}));
  if (changed != 1) return std::unexpected(db::no_rows_error());
  return transaction.commit();
}

}  // namespace pos::customers
