// A customer's credit account (a tab) and one movement of its ledger, as the
// credit commands answer them. Money travels in currency units, read from the
// cents columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::customers {

// One row of `customer_credits`. A positive balance is owed by the customer,
// a negative one is credit the shop owes; a limit of 0 or less means none.
struct CustomerCredit {
  std::int64_t id = 0;
  std::string customer_id;
  std::string customer_name;
  std::string customer_phone;
  double credit_limit = 0.0;
  double current_balance = 0.0;
  std::string status;
  std::string notes;
  std::string created_at;
  std::string updated_at;
};
POS_RECORD(CustomerCredit, "CustomerCredit",
           field("id", &CustomerCredit::id, required),
           field("customer_id", &CustomerCredit::customer_id, required),
           field("customer_name", &CustomerCredit::customer_name, required),
           field("customer_phone", &CustomerCredit::customer_phone, required),
           field("credit_limit", &CustomerCredit::credit_limit, required),
           field("current_balance", &CustomerCredit::current_balance, required),
           field("status", &CustomerCredit::status, required),
           field("notes", &CustomerCredit::notes, required),
           field("created_at", &CustomerCredit::created_at, required),
           field("updated_at", &CustomerCredit::updated_at, required));

// One row of `credit_transactions`; the amount is signed the way it moved
// the balance.
struct CreditTransaction {
  std::int64_t id = 0;
  std::int64_t credit_id = 0;
  double amount = 0.0;
  std::string type;
  std::string reference;
  std::optional<std::int64_t> sale_id;
  std::string notes;
  std::string created_at;
  std::string recorded_by;
};
POS_RECORD(CreditTransaction, "CreditTransaction",
           field("id", &CreditTransaction::id, required),
           field("credit_id", &CreditTransaction::credit_id, required),
           field("amount", &CreditTransaction::amount, required),
           field("type", &CreditTransaction::type, required),
           field("reference", &CreditTransaction::reference, required),
           field("sale_id", &CreditTransaction::sale_id, optional),
           field("notes", &CreditTransaction::notes, required),
           field("created_at", &CreditTransaction::created_at, required),
           field("recorded_by", &CreditTransaction::recorded_by, required));

}  // namespace pos::customers
