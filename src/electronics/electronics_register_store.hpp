// The one way a user's change reaches the electronics register: the actor is
// checked before the lock, the change runs inside BEGIN IMMEDIATE on the held
// connection, its audit row (and, for a keyed run, its idempotency row) is
// written before COMMIT, and any failure rolls everything back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "electronics/electronics_audit.hpp"
#include "electronics/electronics_idempotency.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// The audit row a change leaves.
struct ElectronicsAuditEntry {
  std::optional<std::int64_t> electronics_id;
  std::string action;
  std::optional<std::string> reason;
  json::Value request;
  json::Value result;
  std::optional<json::Value> snapshot;
};

// What a change's body gives back: its audit row and the caller's answer. For
// a keyed run the answer is what a replay gives, and the entity id is the
// audited item's id.
struct ElectronicsChange {
  ElectronicsAuditEntry audit;
  json::Value answer;
};

using ElectronicsChangeBody = std::function<Result<ElectronicsChange>(db::Connection&, const ElectronicsActor&)>;

// Runs `body` as one audited change by the signed-in user `user_id`/`user_name`.
// With a claim, a stored run with the same request answers its stored result
// (the transaction commits having changed nothing), and a new run stores its
// answer under the key.
Result<json::Value> run_electronics_change(db::Database& database, std::int64_t user_id, std::string_view user_name,
                                           const std::optional<IdempotencyClaim>& claim,
                                           const ElectronicsChangeBody& body);

// "version conflict: expected {expected}, current {stored}", as our refusal.
Error version_conflict_error(std::int64_t expected, std::int64_t stored);

// "electronics register {id} not found", as our refusal.
Error electronics_not_found_error(std::int64_t id);

}  // namespace pos::electronics
