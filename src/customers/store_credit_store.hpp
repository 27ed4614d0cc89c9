// A customer's store-credit account: the balance owed, its limit, and the
// charges a sale puts on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

struct CustomerCreditBalance {
  std::int64_t id = 0;
  std::string customer_name;
  std::int64_t balance_cents = 0;  // owed
  std::int64_t limit_cents = 0;    // 0 or below: no limit
  std::string status;
};

// The account keyed by the customer's public id (the first when several
// match); no account is the no-row failure.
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

}  // namespace pos::customers
