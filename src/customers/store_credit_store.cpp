#include "customers/store_credit_store.hpp"

#include "customers/store_credit_sql.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::customers {
namespace {

// An active account wins over a closed or suspended one of the same
// customer, so an account closed in favour of a new one never stands in the
// way; among equals the oldest, as before closing existed.
constexpr std::string_view kCustomerAccountOrder = " ORDER BY (status = 'active') DESC, id ASC LIMIT 1";

#define POS_CUSTOMER_CREDIT_COLUMNS                                                                         \
  "SELECT id, customer_id, customer_name, customer_phone, " POS_CREDIT_LIMIT_CENTS_SQL                      \
  ", " POS_CREDIT_BALANCE_CENTS_SQL ", status, notes, created_at, updated_at FROM customer_credits"

// Phone, notes and the time stamps may be NULL in rows written by hand or by
// older programs; such a row still lists, with empty texts.
Result<CustomerCredit> read_customer_credit_row(const db::Row& row) {
  return CustomerCredit{.id = TRY(row.get_int64(0)),
                        .customer_id = TRY(row.get_text(1)),
                        .customer_name = TRY(row.get_text(2)),
                        .customer_phone = TRY(row.get_optional_text(3)).value_or(""),
                        .credit_limit = db::cents_to_amount(TRY(row.get_int64(4))),
                        .current_balance = db::cents_to_amount(TRY(row.get_int64(5))),
                        .status = TRY(row.get_text(6)),
                        .notes = TRY(row.get_optional_text(7)).value_or(""),
                        .created_at = TRY(row.get_optional_text(8)).value_or(""),
                        .updated_at = TRY(row.get_optional_text(9)).value_or("")};
}

Result<CreditTransaction> read_credit_transaction_row(const db::Row& row) {
  return CreditTransaction{.id = TRY(row.get_int64(0)),
                           .credit_id = TRY(row.get_int64(1)),
                           .amount = db::cents_to_amount(TRY(row.get_int64(2))),
                           .type = TRY(row.get_text(3)),
                           .reference = TRY(row.get_optional_text(4)).value_or(""),
                           .sale_id = TRY(row.get_optional_int64(5)),
                           .notes = TRY(row.get_optional_text(6)).value_or(""),
                           .created_at = TRY(row.get_optional_text(7)).value_or(""),
                           .recorded_by = TRY(row.get_text(8))};
}

}  // namespace

Result<CustomerCreditBalance> select_customer_credit_balance(db::Connection& connection, std::string_view customer_id) {
  return db::query_row(connection,
                       std::string("SELECT id, customer_name, " POS_CREDIT_BALANCE_CENTS_SQL
                                   ", " POS_CREDIT_LIMIT_CENTS_SQL ", status FROM customer_credits WHERE customer_id = ?1") +
                           std::string(kCustomerAccountOrder),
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

Result<std::int64_t> db_create_credit(db::Database& db, const NewCreditAccount& account) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO customer_credits (customer_id, customer_name, customer_phone, credit_limit, "
                       "credit_limit_cents, current_balance, current_balance_cents, status, notes) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, 0, 0, 'active', ?6)",
                       {account.customer_id, account.customer_name, account.customer_phone, account.credit_limit,
                        db::amount_to_cents(account.credit_limit), account.notes}));
  return db::last_insert_rowid(*guard);
}

Result<void> db_update_credit(db::Database& db, std::int64_t id, double credit_limit, std::string_view status,
                              std::string_view notes, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE customer_credits SET credit_limit = ?1, credit_limit_cents = ?2, "
                                            "status = ?3, notes = ?4, updated_at = ?5 WHERE id = ?6",
                                            {credit_limit, db::amount_to_cents(credit_limit), status, notes,
                                             credit_local_time_text(now), id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return {};
}

Result<std::vector<CustomerCredit>> db_get_all_credits(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, POS_CUSTOMER_CREDIT_COLUMNS " ORDER BY updated_at DESC", {}, read_customer_credit_row);
}

Result<std::optional<CustomerCredit>> db_get_credit_by_customer(db::Database& db, std::string_view customer_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard,
                                std::string(POS_CUSTOMER_CREDIT_COLUMNS " WHERE customer_id = ?1") +
                                    std::string(kCustomerAccountOrder),
                                {customer_id}, read_customer_credit_row);
}

Result<std::vector<CreditTransaction>> db_get_credit_transactions(db::Database& db, std::int64_t credit_id) {
  auto guard = TRY(db.conn());
  // Movements of the same second keep the order they were recorded in.
  return db::query_rows(*guard,
                        "SELECT id, credit_id, " POS_CREDIT_AMOUNT_CENTS_SQL
                        ", type, reference, sale_id, notes, created_at, COALESCE(recorded_by, '') "
                        "FROM credit_transactions WHERE credit_id = ?1 ORDER BY created_at DESC, id DESC",
                        {credit_id}, read_credit_transaction_row);
}

Result<std::int64_t> db_select_credit_balance_cents(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard, "SELECT " POS_CREDIT_BALANCE_CENTS_SQL " FROM customer_credits WHERE id = ?1", {id},
                       db::read_int64);
}

Result<void> db_close_credit(db::Database& db, std::int64_t id, std::int64_t expected_balance_cents,
                             std::chrono::system_clock::time_point now, const CreditBeforeCommit& before_commit) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto balance = TRY(
      db::query_row(c, "SELECT " POS_CREDIT_BALANCE_CENTS_SQL " FROM customer_credits WHERE id = ?1", {id}, db::read_int64));
  if (balance != expected_balance_cents)
    return std::unexpected(db::invalid_parameter_error("Credit balance changed before this transaction could be applied"));
  TRY(db::conn_execute(c, "UPDATE customer_credits SET status = 'closed', updated_at = ?1 WHERE id = ?2",
                       {credit_local_time_text(now), id}));
  if (before_commit) TRY(before_commit(c));
  return tx.commit();
}

}  // namespace pos::customers
