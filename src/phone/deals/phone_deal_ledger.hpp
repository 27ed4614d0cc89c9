// What a deal leaves owing between the shop and its party is kept on the
// party's store-credit account. Signed cents: positive raises what the party
// owes the shop ("charge"), negative lowers it, past zero to what the shop
// owes the party ("payment"). Every posting appends one credit_transactions
// row, moves the account's balance by the same amount and links both to the
// deal in phone_deal_ledger_links. Runs on the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct DealLedgerPosting {
  std::string deal_id;
  std::int64_t credit_id = 0;
  std::int64_t amount_cents = 0;  // signed, never 0
  // "settlement", "holdback_release" and "consignment_sale" create a new
  // obligation and pass the account's checks; other sources do not.
  std::string source_type;
  std::string source_id;
  std::string reference;
  std::string notes;
  std::optional<std::string> idempotency_key;
};

// Answers the new link's id.
Result<std::string> post_phone_deal_ledger_entry(DealWork& work, const DealLedgerPosting& posting);

struct PartyCreditLimits {
  std::int64_t max_we_owe_cents = 0;
  std::int64_t max_they_owe_cents = 0;
};
// The party key's ceilings; the database's no-row failure when it has none.
Result<PartyCreditLimits> read_party_credit_limits(db::Connection& connection, std::string_view party_key);

// The ceilings rule on a party's balance after a change: "party credit limit
// exceeded by {} cents" above max_they_owe_cents, "party payable limit
// exceeded by {} cents" below -max_we_owe_cents; a ceiling of 0 is none.
Result<void> check_balance_within_ceilings(const PartyCreditLimits& limits, std::int64_t balance_cents);

}  // namespace pos::phone
