#include "customers/store_credit_posting.hpp"

#include <fmt/format.h>

#include "customers/store_credit_sql.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::customers {
namespace {

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

struct AccountState {
  std::int64_t balance_cents = 0;
  std::int64_t limit_cents = 0;
  std::string status;
};

// The guarded balance change, one text per direction and floor; none is
// built from input. A positive amount keeps the account active and within
// its limit, any other keeps it open and, for payments and refunds, not
// below 0.
#define POS_CREDIT_SET_BALANCE                                                                  \
  "UPDATE customer_credits SET current_balance = CAST(" POS_CREDIT_BALANCE_CENTS_SQL            \
  " + ?1 AS REAL) / 100.0, current_balance_cents = " POS_CREDIT_BALANCE_CENTS_SQL " + ?1, "     \
  "updated_at = ?2 WHERE id = ?3 "
constexpr const char* kRaiseBalance = POS_CREDIT_SET_BALANCE
    "AND status = 'active' AND (" POS_CREDIT_LIMIT_CENTS_SQL " <= 0 OR " POS_CREDIT_BALANCE_CENTS_SQL
    " + ?1 <= " POS_CREDIT_LIMIT_CENTS_SQL ")";
constexpr const char* kLowerBalanceToZero = POS_CREDIT_SET_BALANCE
    "AND status != 'closed' AND " POS_CREDIT_BALANCE_CENTS_SQL " + ?1 >= 0";
constexpr const char* kLowerBalance = POS_CREDIT_SET_BALANCE "AND status != 'closed'";

std::string two_decimals(std::int64_t cents) {
  const bool negative = cents < 0;
  // Through unsigned, so the lowest 64-bit value has a magnitude too.
  const auto magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  return fmt::format("{}{}.{:02}", negative ? "-" : "", magnitude / 100, magnitude % 100);
}

}  // namespace

bool credit_type_keeps_balance_non_negative(std::string_view type) { return type == "payment" || type == "refund"; }

Result<std::int64_t> db_apply_credit_transaction(db::Database& db, const CreditPosting& posting,
                                                 const CreditBeforeCommit& before_commit) {
  const std::int64_t n = posting.amount_cents;
  if (n == 0) return refuse("Credit transaction amount must be a non-zero finite number");

  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto account = TRY(db::query_row(
      c,
      "SELECT " POS_CREDIT_BALANCE_CENTS_SQL ", " POS_CREDIT_LIMIT_CENTS_SQL ", status FROM customer_credits WHERE id = ?1",
      {posting.credit_id}, [](const db::Row& row) -> Result<AccountState> {
        return AccountState{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_text(2))};
      }));

  if (n > 0 && account.status != "active") return refuse("Credit account is not active");
  if (n < 0 && account.status == "closed") return refuse("Credit account is closed");
  // A sum past the 64-bit range lies beyond every floor and limit; where
  // none stops it, it is refused, since the table could no longer hold it as
  // whole cents.
  std::int64_t after = 0;
  const bool overflow = __builtin_add_overflow(account.balance_cents, n, &after);
  const bool floor_at_zero = credit_type_keeps_balance_non_negative(posting.type);
  if (floor_at_zero && (overflow ? n < 0 : after < 0)) return refuse("Credit payment exceeds current balance");
  if (n > 0 && account.limit_cents > 0 && (overflow || after > account.limit_cents))
    return refuse(fmt::format("Exceeds credit limit ({})", two_decimals(account.limit_cents)));
  if (overflow) return refuse("Credit balance out of range");

  const char* update = n > 0 ? kRaiseBalance : (floor_at_zero ? kLowerBalanceToZero : kLowerBalance);
  const auto changed = TRY(db::conn_execute(c, update, {n, credit_local_time_text(posting.now), posting.credit_id}));
  if (changed != 1) return refuse("Credit balance changed before this transaction could be applied");

  TRY(db::conn_execute(c,
                       "INSERT INTO credit_transactions (credit_id, amount, amount_cents, type, reference, sale_id, "
                       "notes, recorded_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       {posting.credit_id, db::cents_to_amount(n), n, posting.type, posting.reference, posting.sale_id,
                        posting.notes, posting.recorded_by}));
  const auto id = db::last_insert_rowid(c);
  if (before_commit) TRY(before_commit(c));
  TRY(tx.commit());
  return id;
}

}  // namespace pos::customers
