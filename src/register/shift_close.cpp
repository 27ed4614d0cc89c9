#include "register/shift_close.hpp"

#include <cstdint>
#include <string>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::register_shifts {
namespace {

struct OpenShift {
  std::int64_t id = 0;
  std::int64_t opening_cents = 0;
  std::int64_t cash_cents = 0;
  std::int64_t card_cents = 0;
  std::int64_t refund_cents = 0;
  std::string opened_at;
  std::string opened_by;
  std::string notes;
};

}  // namespace

Result<ShiftCloseSummary> db_close_register_shift(db::Database& db, const ShiftClosing& closing) {
  const auto counted_cents = db::amount_to_cents(closing.counted);
  auto guard = TRY(db.conn());
  auto& c = *guard;
  // The read, the movement sums and the update belong together.
  auto tx = TRY(db::Transaction::immediate(c));
  const auto shift = TRY(db::query_row(
      c,
      "SELECT id, opening_balance_cents, total_sales_cash_cents, total_sales_card_cents, total_refunds_cents, "
      "opened_at, opened_by, COALESCE(notes, '') FROM register_shifts WHERE shift_id = ?1 AND status = 'open' "
      "ORDER BY id DESC LIMIT 1",
      {closing.shift_id}, [](const db::Row& row) -> Result<OpenShift> {
        return OpenShift{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2)),
                         TRY(row.get_int64(3)), TRY(row.get_int64(4)), TRY(row.get_text(5)),
                         TRY(row.get_text(6)),  TRY(row.get_text(7))};
      }));
  const auto [cash_in, cash_out] = TRY(db::query_row(
      c,
      "SELECT COALESCE(SUM(CASE WHEN type = 'cash_in' THEN amount_cents ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN type = 'cash_out' THEN amount_cents ELSE 0 END), 0) "
      "FROM cash_movements WHERE shift_db_id = ?1",
      {shift.id}, [](const db::Row& row) -> Result<std::pair<std::int64_t, std::int64_t>> {
        return std::pair{TRY(row.get_int64(0)), TRY(row.get_int64(1))};
      }));
  const std::int64_t expected = shift.opening_cents + shift.cash_cents + cash_in - cash_out - shift.refund_cents;
  const std::int64_t difference = counted_cents - expected;
  const std::string notes = closing.notes.empty() ? shift.notes : std::string(closing.notes);

  TRY(db::conn_execute(c,
                       "UPDATE register_shifts SET closed_at = ?1, closing_balance = ?2, closing_balance_cents = ?3, "
                       "expected_balance = ?4, expected_balance_cents = ?5, difference = ?6, difference_cents = ?7, "
                       "closed_by = ?8, notes = ?9, status = 'closed' WHERE id = ?10 AND status = 'open'",
                       {closing.closed_at, closing.counted, counted_cents, db::cents_to_amount(expected), expected,
                        db::cents_to_amount(difference), difference, closing.closed_by, notes, shift.id}));
  TRY(tx.commit());

  ShiftCloseSummary s;
  s.shift_id = std::string(closing.shift_id);
  s.opened_at = shift.opened_at;
  s.closed_at = std::string(closing.closed_at);
  s.opening_balance = db::cents_to_amount(shift.opening_cents);
  s.closing_balance = closing.counted;
  s.expected_balance = db::cents_to_amount(expected);
  s.difference = db::cents_to_amount(difference);
  s.total_sales_cash = db::cents_to_amount(shift.cash_cents);
  s.total_sales_card = db::cents_to_amount(shift.card_cents);
  s.total_refunds = db::cents_to_amount(shift.refund_cents);
  s.notes = notes;
  s.opened_by = shift.opened_by;
  s.closed_by = std::string(closing.closed_by);
  s.status = "closed";
  return s;
}

}  // namespace pos::register_shifts
