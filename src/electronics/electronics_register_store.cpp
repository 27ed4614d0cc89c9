#include "electronics/electronics_register_store.hpp"

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/transaction.hpp"

namespace pos::electronics {
namespace {

Result<json::Value> run_on_connection(db::Connection& connection, const ElectronicsActor& actor,
                                              const std::optional<IdempotencyClaim>& claim,
                                              const ElectronicsChangeBody& body) {
  // The transaction's scope rolls back whatever did not reach COMMIT.
  auto transaction = TRY(db::Transaction::immediate(connection));
  if (claim) {
    auto stored = TRY(load_electronics_idempotency(connection, *claim));
    if (stored) {
      TRY(transaction.commit());
      return std::move(*stored);
    }
  }
  ElectronicsChange change = TRY(body(connection, actor));
  const ElectronicsAuditEntry& audit = change.audit;
  TRY(write_electronics_audit(connection, audit.electronics_id, audit.action, actor,
                              audit.reason ? std::optional<std::string_view>(*audit.reason) : std::nullopt,
                              audit.request, audit.result, audit.snapshot));
  if (claim) {
    std::optional<std::string> entity_id;
    if (audit.electronics_id) entity_id = std::to_string(*audit.electronics_id);
    TRY(store_electronics_idempotency(connection, *claim, entity_id, change.answer, actor));
  }
  TRY(transaction.commit());
  return std::move(change.answer);
}

}  // namespace

Result<json::Value> run_electronics_change(db::Database& database, std::int64_t user_id, std::string_view user_name,
                                           const std::optional<IdempotencyClaim>& claim,
                                           const ElectronicsChangeBody& body) {
  const ElectronicsActor actor = TRY(require_trusted_actor(user_id, user_name));
  auto guard = TRY(database.conn());
  return run_on_connection(*guard, actor, claim, body);
}

Error version_conflict_error(std::int64_t expected, std::int64_t stored) {
  return db::invalid_parameter_error(fmt::format("version conflict: expected {}, current {}", expected, stored));
}

Error electronics_not_found_error(std::int64_t id) {
  return db::invalid_parameter_error(fmt::format("electronics register {} not found", id));
}

}  // namespace pos::electronics
