// The three ends of a deal's working life. Cancelling drops a draft that
// never reached the ledger; reversing undoes an open or settled deal with a
// counter-posting for every ledger entry it made; archiving takes a finished
// deal out of the working lists for good. Each runs on the idempotent
// runner's transaction and answers the deal's detail record.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

Result<json::Value> cancel_phone_deal(DealWork& work, std::string_view deal_id, std::int64_t expected_version);
Result<json::Value> archive_phone_deal(DealWork& work, std::string_view deal_id, std::int64_t expected_version);
// `idempotency_key` is the command's key as received; each counter-posting
// carries it + ":" + the reversed link's id.
Result<json::Value> reverse_phone_deal(DealWork& work, std::string_view deal_id, std::int64_t expected_version,
                                       std::string_view reason, std::string_view idempotency_key);

}  // namespace pos::phone
