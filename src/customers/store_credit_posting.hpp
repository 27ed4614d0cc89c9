// Posting a movement to a credit account under the account's rules.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "customers/store_credit_store.hpp"
#include "db/database.hpp"

namespace pos::customers {

struct CreditPosting {
  std::int64_t credit_id = 0;
  std::int64_t amount_cents = 0;  // signed: positive raises what is owed
  std::string type;               // "charge", "payment", "refund", "adjustment"
  std::string reference;
  std::optional<std::int64_t> sale_id;
  std::string notes;
  std::string recorded_by;
  std::chrono::system_clock::time_point now;
};

// The checked posting, in one transaction with its ledger row and
// `before_commit`; answers the ledger row's id. In this order:
//  - 0 cents is refused before the database is touched;
//  - an unknown account is "Query returned no rows";
//  - a positive amount needs the status 'active' ("Credit account is not
//    active"); a negative one is refused only on a 'closed' account ("Credit
//    account is closed");
//  - a payment or a refund may bring the balance down to 0, never below
//    ("Credit payment exceeds current balance"); a charge may settle store
//    credit the customer holds, and an adjustment may move either way;
//  - a positive amount may not take the balance past a limit above 0
//    ("Exceeds credit limit (500.00)");
//  - the balance update repeats those tests in its condition ("Credit
//    balance changed before this transaction could be applied").
// Every refusal is an invalid-parameter error, so its text is behind
// "Invalid parameter name: ".
Result<std::int64_t> db_apply_credit_transaction(db::Database& db, const CreditPosting& posting,
                                                 const CreditBeforeCommit& before_commit = {});

// Whether a movement of this type may not take the balance below 0.
bool credit_type_keeps_balance_non_negative(std::string_view type);

}  // namespace pos::customers
