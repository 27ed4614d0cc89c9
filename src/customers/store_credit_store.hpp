// A customer's store-credit account: the balance owed, its limit, the ledger
// of its movements, and the charges a sale puts on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "customers/store_credit_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::customers {

struct CustomerCreditBalance {
  std::int64_t id = 0;
  std::string customer_name;
  std::int64_t balance_cents = 0;  // owed
  std::int64_t limit_cents = 0;    // 0 or below: no limit
  std::string status;
};

// The account keyed by the customer's public id: an active one before any
// other, the oldest first among equals; no account is the no-row failure.
Result<CustomerCreditBalance> select_customer_credit_balance(db::Connection& connection, std::string_view customer_id);

// Adds `charge_cents` to the balance owed of account `account_id`, only while
// it is active and the charge keeps it within its limit; answers the rows
// changed (1, or 0 when the account no longer qualifies).
Result<std::int64_t> charge_customer_credit(db::Connection& connection, std::int64_t account_id,
                                            std::int64_t charge_cents, std::string_view updated_at);

struct CreditCharge {
  std::int64_t credit_id = 0;
  std::int64_t amount_cents = 0;
  std::string reference;
  std::int64_t sale_id = 0;
  std::string notes;
  std::string recorded_by;
};

// The movement row of a charge.
Result<void> insert_credit_charge(db::Connection& connection, const CreditCharge& charge);

// ---- The accounts as the credit commands keep them --------------------------

// Work that must commit with a write or not at all (an approval's
// consumption, an audit entry), run on the write's open transaction.
using CreditBeforeCommit = std::function<Result<void>(db::Connection&)>;

struct NewCreditAccount {
  std::string customer_id;
  std::string customer_name;
  std::string customer_phone;
  std::string notes;
  double credit_limit = 0.0;  // stored as given; its cents rounded
};

// A new account, 'active' with balance 0; answers its id. Another account of
// the same customer does not stop it.
Result<std::int64_t> db_create_credit(db::Database& db, const NewCreditAccount& account);

// Replaces limit, status and notes; the balance is never touched. An unknown
// id is "Query returned no rows".
Result<void> db_update_credit(db::Database& db, std::int64_t id, double credit_limit, std::string_view status,
                              std::string_view notes, std::chrono::system_clock::time_point now);

// Every account, latest change first.
Result<std::vector<CustomerCredit>> db_get_all_credits(db::Database& db);
// The customer's account, chosen as for the checkout; none when there is none.
Result<std::optional<CustomerCredit>> db_get_credit_by_customer(db::Database& db, std::string_view customer_id);
// The account's ledger, newest first; an unknown account has an empty one.
Result<std::vector<CreditTransaction>> db_get_credit_transactions(db::Database& db, std::int64_t credit_id);

// The balance in cents; an unknown id is "Query returned no rows".
Result<std::int64_t> db_select_credit_balance_cents(db::Database& db, std::int64_t id);

// Closes the account (status 'closed'), keeping its ledger, in one
// transaction with `before_commit`. It closes only while the balance is still
// `expected_balance_cents`, the balance an approval may have been granted
// for: "Invalid parameter name: Credit balance changed before this
// transaction could be applied" otherwise. An unknown id is "Query returned
// no rows".
Result<void> db_close_credit(db::Database& db, std::int64_t id, std::int64_t expected_balance_cents,
                             std::chrono::system_clock::time_point now, const CreditBeforeCommit& before_commit);

}  // namespace pos::customers
