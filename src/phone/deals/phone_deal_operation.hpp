// The idempotent frame of every changing deal command: one immediate
// transaction, the key looked up first (same command and request: the stored
// answer again, nothing written; anything else under that key: refused), then
// the operation, its operation row and one audit row, all or nothing. Also
// the checks every deal operation shares.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"
#include "phone/phone_deals_children.hpp"

namespace pos::phone {

inline constexpr std::string_view kDealCreateCommand = "phone_deal.create";

// An operation runs on the runner's open transaction and answers a JSON
// value, for deal operations the detail record after its last write.
using DealOperation = std::function<Result<json::Value>(DealWork&)>;

struct DealCommand {
  std::string_view command;          // "phone_deal.cancel", ...
  std::string_view idempotency_key;  // as received; trimmed here
  json::Value request;               // hashed and audited
  std::optional<std::string> deal_id;  // none for a creation and a party limit
  std::int64_t actor_user_id = 0;
  std::string_view actor_name;
};

Result<json::Value> run_idempotent_deal_command(db::Database& db, const DealClock& clock, const DealCommand& command,
                                                const DealOperation& operation);

// The key trimmed; "idempotency_key is required" when nothing is left.
Result<std::string> require_idempotency_key(std::string_view key);

// Nothing stored under the key, or the stored result of the same command and
// request hash; any other use is "idempotency key was already used by {} with
// a different request".
Result<std::optional<json::Value>> find_phone_deal_operation(db::Connection& connection, std::string_view key,
                                                             std::string_view command, std::string_view request_hash);

// What the audit row keeps of a request: a summary for a creation, the
// request with "note" redacted for everything else.
json::Value phone_deal_audit_details(std::string_view command, const json::Value& request);

// The operation row and the audit row of a successful operation.
Result<void> record_phone_deal_operation(DealWork& work, std::string_view key, std::string_view command,
                                         std::string_view request_hash, const json::Value& request,
                                         const std::optional<std::string>& deal_id, const json::Value& result);

// "phone deal not found" / "version conflict: expected {}, current {}".
Result<void> check_phone_deal_version(db::Connection& connection, std::string_view deal_id,
                                      std::int64_t expected_version);
// Archived, reversed and cancelled deals refuse every change.
Result<void> ensure_phone_deal_mutable(db::Connection& connection, std::string_view deal_id);

// How a header update treats settled_at.
struct SettledAtChange {
  bool set = false;                      // false keeps the stored value
  std::optional<std::string> value;      // written when set (none: NULL)
};
// Raises the deal's version under the expected one, stamps the actor and the
// time, sets the status when given; "version conflict while updating phone
// deal" when no row matched.
Result<void> update_phone_deal_status(DealWork& work, std::string_view deal_id, std::int64_t expected_version,
                                      std::optional<std::string_view> status, const SettledAtChange& settled_at);

}  // namespace pos::phone
