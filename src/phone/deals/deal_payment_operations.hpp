// Payments against a deal's deferred settlements (account, voucher, store
// credit, instalments, or a cheque that bounced) and the rule that decides
// whether a deal is still open after any settling operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct DealPaymentInput {
  std::string deal_id;
  std::int64_t expected_version = 0;
  std::int64_t amount_cents = 0;
  std::string settlement_id;
  std::optional<std::int64_t> slice_index;
  std::optional<std::string> note;
  std::string idempotency_key;
};

struct DerivedDealStatus {
  std::string status;                     // "settled" or "open"
  std::optional<std::string> settled_at;  // the current time when settled
};

// "settled" when nothing deferred is unpaid, no holdback is pending and no
// consignment is pending (unsold and unreturned, or sold with an owner share
// still to pay); "open" otherwise.
Result<DerivedDealStatus> derive_phone_deal_settlement_status(DealWork& work, std::string_view deal_id);

// Records one payment, spreading an instalment settlement's payment over its
// slices, posts it to the party's account and re-derives the deal's status.
// Answers the deal record.
Result<json::Value> record_phone_deal_payment(DealWork& work, const DealPaymentInput& input);

// The command body: builds the request and runs the payment through the
// idempotent runner as "phone_deal.record_payment".
Result<json::Value> db_phone_deal_record_payment(db::Database& database, const DealClock& clock,
                                                 DealPaymentInput input, std::int64_t actor_user_id,
                                                 std::string_view actor_name);

}  // namespace pos::phone
