#include "phone/deals/phone_deal_operation.hpp"

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_import.hpp"

namespace pos::phone {
namespace {

json::Value text_or_null(const json::Value* member) {
  return member != nullptr && member->is_string() ? *member : json::Value();
}

json::Value audit_new_value(const json::Value& result) {
  json::Value version;
  if (const json::Value* v = result.get("version"); v != nullptr)
    if (auto number = v->get_i64()) version = json::Value(*number);
  return json::Value::object(
      {{"deal_id", text_or_null(result.get("id"))}, {"status", text_or_null(result.get("status"))}, {"version", version}});
}

std::size_t array_length(const json::Value& request, std::string_view member) {
  const json::Value* v = request.get(member);
  return v != nullptr && v->is_array() ? v->as_array().size() : 0;
}

bool present(const json::Value& request, std::string_view member) {
  const json::Value* v = request.get(member);
  return v != nullptr && !v->is_null();
}

}  // namespace

Result<std::string> require_idempotency_key(std::string_view key) {
  std::string_view trimmed = trim_unicode(key);
  if (trimmed.empty()) return refuse("idempotency_key is required");
  return std::string(trimmed);
}

Result<std::optional<json::Value>> find_phone_deal_operation(db::Connection& c, std::string_view key,
                                                             std::string_view command, std::string_view request_hash) {
  struct Stored {
    std::string command, hash, result;
  };
  auto stored = TRY(db::query_optional_row(
      c, "SELECT command,request_hash,result_json FROM phone_deal_operations WHERE idempotency_key=?1", {key},
      [](const db::Row& row) -> Result<Stored> {
        return Stored{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
      }));
  if (!stored) return std::optional<json::Value>();
  if (stored->command != command || stored->hash != request_hash)
    return refuse(fmt::format("idempotency key was already used by {} with a different request", stored->command));
  auto parsed = json::parse_json_value_text(stored->result);
  if (!parsed) return refuse("stored idempotency result is corrupt: " + parsed.error().message);
  return std::optional<json::Value>(std::move(*parsed));
}

json::Value phone_deal_audit_details(std::string_view command, const json::Value& request) {
  if (command == kDealCreateCommand) {
    json::Value party_kind;
    if (const json::Value* party = request.get("party"); party != nullptr) party_kind = text_or_null(party->get("kind"));
    return json::Value::object({{"kind", text_or_null(request.get("kind"))},
                                {"party_kind", party_kind},
                                {"line_count", static_cast<std::uint64_t>(array_length(request, "lines"))},
                                {"settlement_count", static_cast<std::uint64_t>(array_length(request, "settlements"))},
                                {"has_holdback", present(request, "holdback")},
                                {"has_collateral", present(request, "collateral")},
                                {"has_consignment", present(request, "consignment")}});
  }
  json::Value copy = request;
  if (copy.is_object())
    if (json::Value* note = copy.as_object().find("note"); note != nullptr) *note = json::Value("[redacted]");
  return copy;
}

Result<void> record_phone_deal_operation(DealWork& work, std::string_view key, std::string_view command,
                                         std::string_view request_hash, const json::Value& request,
                                         const std::optional<std::string>& deal_id, const json::Value& result) {
  const auto now = work.now();
  const std::string now_text = work.now_text();
  TRY(db::conn_execute(
      work.connection,
      "INSERT INTO phone_deal_operations (id,idempotency_key,command,request_hash,deal_id,result_json,created_at,"
      "updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9)",
      {new_phone_deal_id("pdo", now), key, command, request_hash, deal_id, json::json_value_to_text(result), now_text,
       work.actor.id, work.actor.name}));
  accounts::AuditRow audit;
  audit.action = std::string(command);
  audit.user = work.actor.name;
  audit.details = json::json_value_to_text(phone_deal_audit_details(command, request));
  audit.entity_type = "phone_deal";
  audit.entity_id = deal_id;
  audit.new_value = json::json_value_to_text(audit_new_value(result));
  audit.severity = "info";
  TRY(accounts::insert_audit_log_entry(work.connection, audit, now));
  return {};
}

Result<json::Value> run_idempotent_deal_command(db::Database& db, const DealClock& clock, const DealCommand& command,
                                                const DealOperation& operation) {
  const std::string key = TRY(require_idempotency_key(command.idempotency_key));
  DealActor actor = TRY(require_trusted_actor(command.actor_user_id, command.actor_name));
  const std::string hash = phone_deal_request_hash(command.request);

  auto guard = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*guard));
  if (auto stored = TRY(find_phone_deal_operation(*guard, key, command.command, hash))) {
    TRY(tx.commit());
    return std::move(*stored);
  }
  DealWork work{*guard, std::move(actor), clock};
  json::Value result = TRY(operation(work));
  TRY(record_phone_deal_operation(work, key, command.command, hash, command.request, command.deal_id, result));
  TRY(tx.commit());
  return result;
}

Result<void> check_phone_deal_version(db::Connection& c, std::string_view deal_id, std::int64_t expected_version) {
  auto stored = TRY(db::query_optional_row(c, "SELECT version FROM phone_deals WHERE id=?1", {deal_id}, db::read_int64));
  if (!stored) return refuse("phone deal not found");
  if (*stored != expected_version)
    return refuse(fmt::format("version conflict: expected {}, current {}", expected_version, *stored));
  return {};
}

Result<void> ensure_phone_deal_mutable(db::Connection& c, std::string_view deal_id) {
  struct State {
    std::string status;
    std::optional<std::string> archived_at;
  };
  auto state = TRY(db::query_row(c, "SELECT status,archived_at FROM phone_deals WHERE id=?1", {deal_id},
                                 [](const db::Row& row) -> Result<State> {
                                   return State{TRY(row.get_text(0)), TRY(row.get_optional_text(1))};
                                 }));
  if (state.archived_at) return refuse("archived phone deals cannot be mutated");
  if (state.status == "reversed" || state.status == "cancelled")
    return refuse(fmt::format("deal is terminal ({}) and cannot be mutated", state.status));
  return {};
}

Result<void> update_phone_deal_status(DealWork& work, std::string_view deal_id, std::int64_t expected_version,
                                      std::optional<std::string_view> status, const SettledAtChange& settled_at) {
  const auto changed = TRY(db::conn_execute(
      work.connection,
      "UPDATE phone_deals SET version=version+1,updated_at=?1,updated_by_id=?2,updated_by_name=?3,\n"
      "         status=COALESCE(?4,status),settled_at=CASE WHEN ?5=1 THEN ?6 ELSE settled_at END\n"
      "         WHERE id=?7 AND version=?8",
      {work.now_text(), work.actor.id, work.actor.name, status, settled_at.set ? 1 : 0, settled_at.value, deal_id,
       expected_version}));
  if (changed != 1) return refuse("version conflict while updating phone deal");
  return {};
}

}  // namespace pos::phone
