#include "register/expense_store.hpp"

#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "history/remote_approvals.hpp"
#include "register/recurring_expenses.hpp"

namespace pos::register_shifts {
namespace {

// Rows imported from the older settings list carry only the real amount.
#define POS_EXPENSE_CENTS "CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents " \
                          "ELSE CAST(ROUND(amount * 100) AS INTEGER) END"

#define POS_EXPENSE_SELECT                                                                       \
  "SELECT id, expense_id, date, category, description, " POS_EXPENSE_CENTS                       \
  ", payment_method, recurring, recurring_period, notes, created_by, created_at, COALESCE(version, 1) " \
  "FROM expenses"

constexpr std::string_view kAllSql = POS_EXPENSE_SELECT " ORDER BY date DESC";
constexpr std::string_view kRangeSql = POS_EXPENSE_SELECT " WHERE date >= ?1 AND date <= ?2 ORDER BY date DESC";

constexpr std::string_view kUpdateSet =
    "UPDATE expenses SET date = ?1, category = ?2, description = ?3, amount = ?4, amount_cents = ?5, "
    "payment_method = ?6, recurring = ?7, recurring_period = ?8, notes = ?9";

Result<Expense> read_expense_row(const db::Row& row) {
  return Expense{
      .id = TRY(row.get_int64(0)),
      .expense_id = TRY(row.get_text(1)),
      .date = TRY(row.get_text(2)),
      .category = TRY(row.get_text(3)),
      .description = TRY(row.get_text(4)),
      .amount = db::cents_to_amount(TRY(row.get_int64(5))),
      .payment_method = TRY(row.get_text(6)),
      .recurring = TRY(row.get_int32(7)) != 0,
      .recurring_period = TRY(row.get_optional_text(8)),
      .notes = TRY(row.get_optional_text(9)),
      .created_by = TRY(row.get_optional_text(10)),
      .created_at = TRY(row.get_optional_text(11)),
      .version = TRY(row.get_int64(12)),
  };
}

Result<void> consume_if_any(db::Connection& connection, const std::optional<ApprovalToConsume>& approval) {
  if (approval) TRY(history::consume_remote_approval_on(connection, approval->id, approval->actor, approval->now));
  return {};
}

Result<std::vector<Expense>> list_after_generation(db::Database& db, std::string_view sql,
                                                  std::initializer_list<db::Param> params,
                                                  std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  TRY(generate_recurring_expenses(*guard, now));
  return db::query_rows(*guard, sql, params, read_expense_row);
}

}  // namespace

Result<std::int64_t> add_expense(db::Database& db, std::string_view expense_id, const ExpenseFields& fields,
                                 const std::optional<std::string>& created_by,
                                 const std::optional<ApprovalToConsume>& approval) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  TRY(db::conn_execute(*guard,
                       "INSERT INTO expenses (expense_id, date, category, description, amount, amount_cents, "
                       "payment_method, recurring, recurring_period, notes, created_by) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       {expense_id, fields.date, fields.category, fields.description, fields.amount,
                        db::amount_to_cents(fields.amount), fields.payment_method, fields.recurring,
                        fields.recurring_period, fields.notes, created_by}));
  const std::int64_t id = db::last_insert_rowid(*guard);
  TRY(consume_if_any(*guard, approval));
  TRY(tx.commit());
  return id;
}

Result<void> update_expense(db::Database& db, std::int64_t id, const ExpenseFields& fields,
                            const std::optional<ApprovalToConsume>& approval) {
  static const std::string sql = std::string(kUpdateSet) + " WHERE id = ?10";
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto changed = TRY(db::conn_execute(
      *guard, sql,
      {fields.date, fields.category, fields.description, fields.amount, db::amount_to_cents(fields.amount),
       fields.payment_method, fields.recurring, fields.recurring_period, fields.notes, id}));
  if (changed != 1) return std::unexpected(db::no_rows_error());
  TRY(consume_if_any(*guard, approval));
  return tx.commit();
}

Result<void> update_expense_by_public_id(db::Database& db, std::string_view expense_id, const ExpenseFields& fields,
                                         std::int64_t expected_version,
                                         const std::optional<ApprovalToConsume>& approval) {
  static const std::string sql =
      std::string(kUpdateSet) + ", version = COALESCE(version, 1) + 1 WHERE expense_id = ?10 AND COALESCE(version, 1) = ?11";
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto changed = TRY(db::conn_execute(
      *guard, sql,
      {fields.date, fields.category, fields.description, fields.amount, db::amount_to_cents(fields.amount),
       fields.payment_method, fields.recurring, fields.recurring_period, fields.notes, expense_id,
       expected_version}));
  if (changed != 1) {
    // Leaving the scope undoes the update (it may have met several rows
    // sharing the public id).
    const auto exists =
        db::query_row(*guard, "SELECT COUNT(*) > 0 FROM expenses WHERE expense_id = ?1", {expense_id}, db::read_int64);
    if (exists && *exists != 0) return std::unexpected(db::invalid_parameter_error(kExpenseModified));
    return std::unexpected(db::no_rows_error());
  }
  TRY(consume_if_any(*guard, approval));
  return tx.commit();
}

Result<void> delete_expense(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  const auto deleted = TRY(db::conn_execute(*guard, "DELETE FROM expenses WHERE id = ?1", {id}));
  if (deleted != 1) return std::unexpected(db::no_rows_error());
  return {};
}

Result<void> delete_expense_by_public_id(db::Database& db, std::string_view expense_id) {
  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  const auto deleted = TRY(db::conn_execute(*guard, "DELETE FROM expenses WHERE expense_id = ?1", {expense_id}));
  if (deleted != 1) return std::unexpected(db::no_rows_error());
  return tx.commit();
}

Result<std::int64_t> expense_amount_cents(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, "SELECT " POS_EXPENSE_CENTS " FROM expenses WHERE id = ?1", {id}, db::read_int64);
}

Result<std::int64_t> expense_amount_cents_by_public_id(db::Database& db, std::string_view expense_id) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, "SELECT " POS_EXPENSE_CENTS " FROM expenses WHERE expense_id = ?1", {expense_id},
                       db::read_int64);
}

Result<std::vector<Expense>> get_all_expenses(db::Database& db, std::chrono::system_clock::time_point now) {
  return list_after_generation(db, kAllSql, {}, now);
}

Result<std::vector<Expense>> get_expenses_by_date_range(db::Database& db, std::string_view start,
                                                        std::string_view end,
                                                        std::chrono::system_clock::time_point now) {
  return list_after_generation(db, kRangeSql, {start, end}, now);
}

}  // namespace pos::register_shifts
