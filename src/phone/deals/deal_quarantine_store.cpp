#include "phone/deals/deal_quarantine_store.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_import.hpp"
#include "phone/phone_deals_schema.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kDealsSource = "phoneShop_deals";
constexpr std::string_view kCeilingsSource = "phoneShop_party_ceilings";
constexpr std::string_view kQuarantineEntity = "phone_deal_migration_quarantine";

constexpr const char* kQuarantineColumns =
    "SELECT id,migration_id,source_key,source_index,raw_json,error,resolved_at,version,created_at,updated_at "
    "FROM phone_deal_migration_quarantine ";

json::Value optional_text_value(const std::optional<std::string>& text) {
  return text ? json::Value(*text) : json::Value();
}

json::Value optional_int_value(const std::optional<std::int64_t>& number) {
  return number ? json::Value(*number) : json::Value();
}

Result<json::Value> read_quarantine_record(const db::Row& row) {
  json::Object record;
  record.set("id", json::Value(TRY(row.get_text(0))));
  record.set("migration_id", json::Value(TRY(row.get_text(1))));
  record.set("source_key", json::Value(TRY(row.get_text(2))));
  record.set("source_index", optional_int_value(TRY(row.get_optional_int64(3))));
  record.set("raw_json", json::Value(TRY(row.get_text(4))));
  record.set("error", json::Value(TRY(row.get_text(5))));
  record.set("resolved_at", optional_text_value(TRY(row.get_optional_text(6))));
  record.set("version", json::Value(TRY(row.get_int64(7))));
  record.set("created_at", json::Value(TRY(row.get_text(8))));
  record.set("updated_at", json::Value(TRY(row.get_text(9))));
  return json::Value(std::move(record));
}

std::string quarantined_message(std::int64_t count) {
  return fmt::format("{} legacy record(s) were quarantined; review phone_deal_migration_quarantine", count);
}

// Imports the text of one quarantined record again from the setting it came
// from; false when the record is already present.
Result<bool> import_quarantined_record(db::Connection& c, std::string_view source_key,
                                       std::optional<std::int64_t> source_index, const json::Value& value) {
  if (source_key == kCeilingsSource) {
    if (!value.is_object()) return refuse("limit quarantine row must be an object");
    const auto& members = value.as_object();
    if (members.empty()) return refuse("limit quarantine object is empty");
    // Object members are held in ascending key order, so the first is the
    // smallest key.
    const auto& first = *members.begin();
    return import_legacy_party_ceiling(c, first.key, first.value);
  }
  if (source_key == kDealsSource) return import_legacy_deal(c, value, source_index.value_or(0));
  return refuse(fmt::format("unsupported quarantine source: {}", source_key));
}

Result<void> write_quarantine_audit(db::Connection& c, std::string_view action, const json::Value& details,
                                    std::string_view quarantine_id, const json::Value& state,
                                    const DealActor& actor, std::chrono::system_clock::time_point now) {
  TRY(accounts::insert_audit_log_entry(c,
                                       accounts::AuditRow{.action = std::string(action),
                                                          .user = actor.name,
                                                          .details = json::json_value_to_text(details),
                                                          .entity_type = std::string(kQuarantineEntity),
                                                          .entity_id = std::string(quarantine_id),
                                                          .old_value = std::nullopt,
                                                          .new_value = json::json_value_to_text(state),
                                                          .severity = "info"},
                                       now));
  return {};
}

Result<json::Value> resolved_answer(db::Connection& c, std::string_view quarantine_id, json::Value state) {
  auto row = TRY(read_deal_quarantine_row(c, quarantine_id));
  if (!row) return refuse("quarantine row disappeared");
  json::Object answer;
  answer.set("migration_status", std::move(state));
  answer.set("quarantine", std::move(*row));
  return json::Value(std::move(answer));
}

}  // namespace

Result<json::Value> read_deal_migration_state(db::Connection& c) {
  auto state = TRY(db::query_optional_row(
      c,
      "SELECT status,imported_deals,imported_limits,quarantined,last_error,updated_at FROM "
      "phone_deal_migration_state WHERE migration_id=?1",
      {kPhoneDealMigrationId}, [](const db::Row& row) -> Result<json::Value> {
        json::Object record;
        record.set("migration_id", json::Value(kPhoneDealMigrationId));
        record.set("status", json::Value(TRY(row.get_text(0))));
        record.set("imported_deals", json::Value(TRY(row.get_int64(1))));
        record.set("imported_limits", json::Value(TRY(row.get_int64(2))));
        record.set("quarantined", json::Value(TRY(row.get_int64(3))));
        record.set("last_error", optional_text_value(TRY(row.get_optional_text(4))));
        record.set("updated_at", json::Value(TRY(row.get_text(5))));
        return json::Value(std::move(record));
      }));
  return state ? std::move(*state) : json::Value();
}

Result<json::Value> refresh_deal_migration_state(db::Connection& c, std::string_view now) {
  const std::int64_t open = TRY(db::query_row(
      c, "SELECT COUNT(*) FROM phone_deal_migration_quarantine WHERE migration_id=?1 AND resolved_at IS NULL",
      {kPhoneDealMigrationId}, db::read_int64));
  const bool complete = open == 0;
  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_migration_state SET status=?1, quarantined=?2, last_error=?3, "
                       "version=version+1, updated_at=?4 WHERE migration_id=?5",
                       {complete ? "complete" : "needs_attention", open,
                        complete ? std::optional<std::string>() : quarantined_message(open), now,
                        kPhoneDealMigrationId}));
  return read_deal_migration_state(c);
}

Result<std::optional<json::Value>> read_deal_quarantine_row(db::Connection& c, std::string_view id) {
  return db::query_optional_row(c, std::string(kQuarantineColumns) + "WHERE id=?1 AND migration_id=?2",
                                {id, kPhoneDealMigrationId}, read_quarantine_record);
}

Result<json::Value> db_phone_deal_migration_status(const db::Database& database) {
  auto guard = TRY(database.conn());
  return read_deal_migration_state(*guard);
}

Result<json::Value> db_phone_deal_migration_quarantine_list_page(const db::Database& database,
                                                                 const QuarantinePageRequest& request) {
  if (request.before_created_at.has_value() != request.before_id.has_value())
    return refuse("both keyset cursor fields are required together");
  const std::int64_t page_size = std::clamp<std::int64_t>(request.limit, 1, 200);
  auto guard = TRY(database.conn());
  auto rows = TRY(db::query_rows(
      *guard,
      std::string(kQuarantineColumns) +
          "WHERE migration_id=?1 AND (?2 = 1 OR resolved_at IS NULL) AND (?3 IS NULL OR created_at<?3 OR "
          "(created_at=?3 AND id<?4)) ORDER BY created_at DESC, id DESC LIMIT ?5",
      {kPhoneDealMigrationId, std::int64_t{request.include_resolved ? 1 : 0}, request.before_created_at,
       request.before_id, page_size + 1},
      read_quarantine_record));
  const bool has_more = static_cast<std::int64_t>(rows.size()) > page_size;
  if (has_more) rows.resize(static_cast<std::size_t>(page_size));
  json::Value cursor;
  if (!rows.empty()) {
    const json::Value& last = rows.back();
    cursor = json::Value::object({{"before_created_at", *last.get("created_at")}, {"before_id", *last.get("id")}});
  }
  json::Array items(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  json::Object page;
  page.set("items", json::Value(std::move(items)));
  page.set("has_more", json::Value(has_more));
  page.set("next_cursor", std::move(cursor));
  page.set("migration_status", TRY(read_deal_migration_state(*guard)));
  return json::Value(std::move(page));
}

Result<json::Value> db_phone_deal_migration_quarantine_retry(const db::Database& database,
                                                             std::string_view quarantine_id,
                                                             std::int64_t expected_version,
                                                             const std::optional<std::string>& corrected_raw_json,
                                                             std::int64_t actor_user_id, std::string_view actor_name,
                                                             const DealClock& clock) {
  const DealActor actor = TRY(require_trusted_actor(actor_user_id, actor_name));
  auto guard = TRY(database.conn());
  db::Connection& c = *guard;
  auto transaction = TRY(db::Transaction::immediate(c));

  struct OpenRow {
    std::string source_key;
    std::optional<std::int64_t> source_index;
    std::string raw_json;
    std::int64_t version = 0;
  };
  auto open = db::query_optional_row(
      c,
      "SELECT source_key,source_index,raw_json,version FROM phone_deal_migration_quarantine WHERE id=?1 AND "
      "migration_id=?2 AND resolved_at IS NULL",
      {quarantine_id, kPhoneDealMigrationId}, [](const db::Row& row) -> Result<OpenRow> {
        return OpenRow{TRY(row.get_text(0)), TRY(row.get_optional_int64(1)), TRY(row.get_text(2)),
                       TRY(row.get_int64(3))};
      });
  if (!open || !*open) return refuse("quarantined record not found or already resolved");
  const OpenRow row = std::move(**open);
  if (row.version != expected_version)
    return refuse(fmt::format("version conflict: expected {}, current {}", expected_version, row.version));

  const auto now = clock ? clock() : std::chrono::system_clock::now();
  const std::string time = rfc3339_utc(now);
  std::string text = row.raw_json;
  const std::string_view corrected =
      corrected_raw_json ? db::trim_unicode(*corrected_raw_json) : std::string_view();
  if (!corrected.empty()) {
    auto parsed = json::parse_json_value_text(corrected);
    if (!parsed) return refuse("invalid corrected quarantine JSON: " + parsed.error().message);
    TRY(db::conn_execute(c,
                         "UPDATE phone_deal_migration_quarantine SET raw_json=?1,updated_at=?2, "
                         "updated_by_id=?3,updated_by_name=?4 WHERE id=?5 AND version=?6 AND resolved_at IS NULL",
                         {corrected, time, actor.id, actor.name, quarantine_id, expected_version}));
    text = std::string(corrected);
  }
  auto value = json::parse_json_value_text(text);
  if (!value) return refuse("invalid quarantine JSON: " + value.error().message);

  const bool imported = TRY(import_quarantined_record(c, row.source_key, row.source_index, *value));
  if (!imported) return refuse("retry import skipped because the normalized record already exists");

  const std::int64_t resolved = TRY(db::conn_execute(
      c,
      "UPDATE phone_deal_migration_quarantine SET resolved_at=?1,version=version+1,updated_at=?1, "
      "updated_by_id=?2,updated_by_name=?3 WHERE id=?4 AND version=?5 AND resolved_at IS NULL",
      {time, actor.id, actor.name, quarantine_id, expected_version}));
  if (resolved != 1) return refuse("quarantine retry failed (concurrent modification)");

  json::Value state = TRY(refresh_deal_migration_state(c, time));
  TRY(write_quarantine_audit(
      c, "phone_deal_migration_quarantine_retry",
      json::Value::object({{"id", json::Value(quarantine_id)}, {"source_key", json::Value(row.source_key)}}),
      quarantine_id, state, actor, now));
  json::Value answer = TRY(resolved_answer(c, quarantine_id, std::move(state)));
  TRY(transaction.commit());
  return answer;
}

Result<json::Value> db_phone_deal_migration_quarantine_dismiss(const db::Database& database,
                                                               std::string_view quarantine_id,
                                                               std::int64_t expected_version,
                                                               std::int64_t actor_user_id,
                                                               std::string_view actor_name, const DealClock& clock) {
  const DealActor actor = TRY(require_trusted_actor(actor_user_id, actor_name));
  auto guard = TRY(database.conn());
  db::Connection& c = *guard;
  auto transaction = TRY(db::Transaction::immediate(c));
  const auto now = clock ? clock() : std::chrono::system_clock::now();
  const std::string time = rfc3339_utc(now);
  const std::int64_t resolved = TRY(db::conn_execute(
      c,
      "UPDATE phone_deal_migration_quarantine SET resolved_at=?1,version=version+1,updated_at=?1, "
      "updated_by_id=?2,updated_by_name=?3 WHERE id=?4 AND migration_id=?5 AND resolved_at IS NULL AND version=?6",
      {time, actor.id, actor.name, quarantine_id, kPhoneDealMigrationId, expected_version}));
  if (resolved != 1) return refuse("quarantine dismiss failed (not found, already resolved, or version conflict)");

  json::Value state = TRY(refresh_deal_migration_state(c, time));
  TRY(write_quarantine_audit(c, "phone_deal_migration_quarantine_dismiss",
                             json::Value::object({{"id", json::Value(quarantine_id)}}), quarantine_id, state, actor,
                             now));
  json::Value answer = TRY(resolved_answer(c, quarantine_id, std::move(state)));
  TRY(transaction.commit());
  return answer;
}

}  // namespace pos::phone
