// Idempotency keys of the electronics register: a run stores its result under
// the caller's key; the same key with the same request answers that result,
// the same key with another request is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "electronics/electronics_audit.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// SHA-256 (64 lower-case hex digits) of the request's compact JSON text,
// members of every object in ascending byte order.
std::string electronics_request_hash(const json::Value& request);

// What one keyed run names: the trimmed key, the command text and the hash
// of the request as the caller sent it.
struct IdempotencyClaim {
  std::string key;
  std::string command;
  std::string request_hash;
};

// A claim for `raw_key` (trimmed); none when the key is absent or blank.
std::optional<IdempotencyClaim> idempotency_claim(const std::optional<std::string>& raw_key, std::string_view command,
                                                  const json::Value& request);

// The stored result of an earlier run with the same command and request;
// none when the key is new. Another command or request under the key is
// refused naming the stored command.
Result<std::optional<json::Value>> load_electronics_idempotency(db::Connection& connection,
                                                                const IdempotencyClaim& claim);

// Binds the key to this run's result, inside the run's transaction.
Result<void> store_electronics_idempotency(db::Connection& connection, const IdempotencyClaim& claim,
                                           const std::optional<std::string>& entity_id, const json::Value& result,
                                           const ElectronicsActor& actor);

}  // namespace pos::electronics
