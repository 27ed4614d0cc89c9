// A holdback: part of what the shop owes a party, kept back until a check on
// the phone has passed. Released on or after its date it becomes an unpaid
// "account" settlement the shop owes; forfeited, the shop keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct HoldbackRelease {
  std::string deal_id;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
};

struct HoldbackForfeit {
  std::string deal_id;
  std::int64_t expected_version = 0;
  std::string reason;
  std::string idempotency_key;
};

// Both answer the deal record after the change.
Result<json::Value> release_deal_holdback(DealWork& work, const HoldbackRelease& release);
Result<json::Value> forfeit_deal_holdback(DealWork& work, const HoldbackForfeit& forfeit);

// The command bodies, as "phone_deal.release_holdback" and
// "phone_deal.forfeit_holdback".
Result<json::Value> db_phone_deal_release_holdback(db::Database& database, const DealClock& clock,
                                                   HoldbackRelease release, std::int64_t actor_user_id,
                                                   std::string_view actor_name);
Result<json::Value> db_phone_deal_forfeit_holdback(db::Database& database, const DealClock& clock,
                                                   HoldbackForfeit forfeit, std::int64_t actor_user_id,
                                                   std::string_view actor_name);

}  // namespace pos::phone
