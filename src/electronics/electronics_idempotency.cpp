#include "electronics/electronics_idempotency.hpp"

#include <fmt/format.h>

#include "base/crypto_text.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {

std::string electronics_request_hash(const json::Value& request) { return sha256_hex(phone::compact_json(request)); }

std::optional<IdempotencyClaim> idempotency_claim(const std::optional<std::string>& raw_key, std::string_view command,
                                                  const json::Value& request) {
  if (!raw_key) return std::nullopt;
  const std::string_view key = phone::trim_unicode(*raw_key);
  if (key.empty()) return std::nullopt;
  return IdempotencyClaim{std::string(key), std::string(command), electronics_request_hash(request)};
}

Result<std::optional<json::Value>> load_electronics_idempotency(db::Connection& connection,
                                                                const IdempotencyClaim& claim) {
  struct Stored {
    std::string command;
    std::string request_hash;
    std::string result_json;
  };
  auto stored = TRY(db::query_optional_row(
      connection, "SELECT command, request_hash, result_json FROM electronics_idempotency WHERE idempotency_key=?1",
      {claim.key}, [](const db::Row& row) -> Result<Stored> {
        return Stored{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
      }));
  if (!stored) return std::optional<json::Value>();
  if (stored->command != claim.command || stored->request_hash != claim.request_hash)
    return phone::refuse(
        fmt::format("idempotency key was already used by {} with a different request", stored->command));
  auto parsed = json::parse_json_value_text(stored->result_json);
  if (!parsed) return phone::refuse("stored idempotency result is corrupt: " + parsed.error().message);
  return std::optional<json::Value>(std::move(*parsed));
}

Result<void> store_electronics_idempotency(db::Connection& connection, const IdempotencyClaim& claim,
                                           const std::optional<std::string>& entity_id, const json::Value& result,
                                           const ElectronicsActor& actor) {
  const std::string now = phone::utc_now_rfc3339();
  TRY(db::conn_execute(connection,
                       "INSERT INTO electronics_idempotency (id, idempotency_key, command, request_hash, entity_id, "
                       "result_json, created_at, updated_at, created_by_id, created_by_name, updated_by_id, "
                       "updated_by_name) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9, ?8, ?9)",
                       {phone::new_prefixed_hex_id("eid"), claim.key, claim.command, claim.request_hash, entity_id,
                        phone::compact_json(result), now, actor.id, actor.name}));
  return {};
}

}  // namespace pos::electronics
