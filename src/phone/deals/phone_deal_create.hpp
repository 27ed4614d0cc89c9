// A new deal from its request: validated whole first (the first fault is the
// one refusal), then the party, the deal, its child rows, and for an open
// deal the party's store-credit account with one posting per deferred
// settlement. Runs inside a write transaction its caller owns and rolls back
// on any failure, so a refused request leaves nothing behind.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

// Answers the new deal's detail record.
Result<json::Value> create_phone_deal(DealWork& work, const json::Value& request, std::string_view idempotency_key);

// The trade-in entry of a sale, on the sale's transaction (it begins and
// commits nothing): the same key lookup, operation row and audit row as the
// command "phone_deal.create", so a key used through either road replays on
// the other. Any failure refuses the sale.
Result<json::Value> create_phone_deal_in_sale(db::Connection& connection, const json::Value& request,
                                              std::string_view idempotency_key, std::int64_t actor_user_id,
                                              std::string_view actor_name, const DealClock& clock = {});

// The sum of an "installments" schedule, each slice a due date and a
// positive amount.
Result<std::int64_t> validate_installment_schedule(const json::Value& schedule);

// The refusal of a new deal whose party would stand beyond its ceilings:
// the party's balance over all its accounts plus the new obligation.
Result<void> check_party_credit_ceilings(db::Connection& connection, std::string_view party_key,
                                         std::int64_t obligation_cents);

// The party key's one store-credit account, made when there is none.
Result<std::int64_t> ensure_party_credit_account(db::Connection& connection, std::string_view party_key,
                                                 std::string_view name, std::string_view phone);

bool is_deferred_settlement_method(std::string_view method);

}  // namespace pos::phone
