// A cheque settlement is cashed or bounces. Cashing clears what is still open
// of it on the party's account; a bounce after cashing takes back exactly
// what the cashing cleared; a bounce of a pending cheque moves no money,
// since the amount is still open from the deal's creation.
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

struct ChequeStatusChange {
  std::string deal_id;
  std::int64_t expected_version = 0;
  std::string settlement_id;
  std::string status;  // "cashed" or "bounced"
  std::optional<std::string> reason;
  std::string idempotency_key;
};

// Answers the deal record after the change.
Result<json::Value> set_settlement_cheque_status(DealWork& work, const ChequeStatusChange& change);

// The command body, as "phone_deal.set_cheque_status".
Result<json::Value> db_phone_deal_set_cheque_status(db::Database& database, const DealClock& clock,
                                                    ChequeStatusChange change, std::int64_t actor_user_id,
                                                    std::string_view actor_name);

}  // namespace pos::phone
