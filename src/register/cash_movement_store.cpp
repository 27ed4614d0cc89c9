#include "register/cash_movement_store.hpp"

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "register/shift_store.hpp"

namespace pos::register_shifts {
namespace {

Result<CashMovementRecord> read_cash_movement_row(const db::Row& row) {
  CashMovementRecord r;
  r.id = TRY(row.get_int64(0));
  r.movement_id = TRY(row.get_text(1));
  r.type = TRY(row.get_text(2));
  r.amount = db::cents_to_amount(TRY(row.get_int64(3)));
  r.reason = TRY(row.get_text(4));
  r.timestamp = TRY(row.get_text(5));
  r.user = TRY(row.get_optional_text(6));
  return r;
}

}  // namespace

Result<std::int64_t> db_add_cash_movement(db::Database& db, const CashMovement& movement,
                                          const BeforeMovementCommit& before_commit) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto shift = TRY(db::query_row(
      c, "SELECT id, status FROM register_shifts WHERE shift_id = ?1 ORDER BY id DESC LIMIT 1", {movement.shift_id},
      [](const db::Row& row) -> Result<std::pair<std::int64_t, std::string>> {
        return std::pair{TRY(row.get_int64(0)), TRY(row.get_text(1))};
      }));
  // A closed drawer has been counted: cash moved afterwards would change
  // nothing that is still reconciled.
  if (shift.second != "open")
    return std::unexpected(
        db::invalid_parameter_error(fmt::format("Register shift {} is not open", movement.shift_id)));
  TRY(db::conn_execute(c,
                       "INSERT INTO cash_movements (movement_id, shift_db_id, type, amount, amount_cents, reason, "
                       "timestamp, user) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       {movement.movement_id, shift.first, movement.type, db::cents_to_amount(movement.amount_cents),
                        movement.amount_cents, movement.reason, movement.timestamp,
                        movement.user ? db::Param(*movement.user) : db::Param(nullptr)}));
  const auto id = db::last_insert_rowid(c);
  if (before_commit) TRY(before_commit(c));
  TRY(tx.commit());
  return id;
}

Result<std::vector<CashMovementRecord>> db_get_shift_movements(db::Database& db, std::string_view shift_id) {
  auto guard = TRY(db.conn());
  const auto row_id = TRY(shift_row_id(*guard, shift_id));
  return db::query_rows(*guard,
                        "SELECT id, movement_id, type, "
                        "CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents "
                        "ELSE CAST(ROUND(amount * 100) AS INTEGER) END, reason, timestamp, user "
                        "FROM cash_movements WHERE shift_db_id = ?1 ORDER BY timestamp, id",
                        {row_id}, read_cash_movement_row);
}

}  // namespace pos::register_shifts
