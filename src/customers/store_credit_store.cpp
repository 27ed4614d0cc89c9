#include "customers/store_credit_store.hpp"

#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::customers {
namespace {

// Rows older than integer money may hold only the real amount.
#define POS_CREDIT_BALANCE_CENTS_SQL                                                                    \
  "(CASE WHEN current_balance_cents != 0 OR current_balance = 0 THEN current_balance_cents ELSE "       \
  "CAST(ROUND(current_balance * 100) AS INTEGER) END)"
#define POS_CREDIT_LIMIT_CENTS_SQL                                                                      \
  "(CASE WHEN credit_limit_cents != 0 OR credit_limit = 0 THEN credit_limit_cents ELSE "                \
  "CAST(ROUND(credit_limit * 100) AS INTEGER) END)"

}  // namespace

Result<CustomerCreditBalance> select_customer_credit_balance(db::Connection& connection, std::string_view customer_id) {
  return db::query_row(connection,
                       "SELECT id, customer_name, " POS_CREDIT_BALANCE_CENTS_SQL ", " POS_CREDIT_LIMIT_CENTS_SQL
                       ", status FROM customer_credits WHERE customer_id = ?1",
                       {customer_id}, [](const db::Row& row) -> Result<CustomerCreditBalance> {
                         return CustomerCreditBalance{.id = TRY(row.get_int64(0)),
                                                      .customer_name = TRY(row.get_text(1)),
                                                      .balance_cents = TRY(row.get_int64(2)),
                                                      .limit_cents = TRY(row.get_int64(3)),
                                                      .status = TRY(row.get_text(4))};
                       });
}

Result<std::int64_t> charge_customer_credit(db::Connection& connection, std::int64_t account_id,
                                            std::int64_t charge_cents, std::string_view updated_at) {
  // The balance is re-read here in the same form the check used, so an
  // account whose cents were never filled keeps what it owed before.
  return db::conn_execute(connection,
                          "UPDATE customer_credits SET current_balance_cents = " POS_CREDIT_BALANCE_CENTS_SQL
                          " + ?1, current_balance = (" POS_CREDIT_BALANCE_CENTS_SQL " + ?1) / 100.0, updated_at = ?2 "
                          "WHERE id = ?3 AND status = 'active' AND (" POS_CREDIT_LIMIT_CENTS_SQL
                          " <= 0 OR " POS_CREDIT_BALANCE_CENTS_SQL " + ?1 <= " POS_CREDIT_LIMIT_CENTS_SQL ")",
                          {charge_cents, updated_at, account_id});
}

Result<void> insert_credit_charge(db::Connection& connection, const CreditCharge& charge) {
  TRY(db::conn_execute(connection,
                       "INSERT INTO credit_transactions (credit_id, amount, amount_cents, type, reference, sale_id, "
                       "notes, recorded_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                       {charge.credit_id, db::cents_to_amount(charge.amount_cents), charge.amount_cents, "charge",
                        charge.reference, charge.sale_id, charge.notes, charge.recorded_by}));
  return {};
}

}  // namespace pos::customers
