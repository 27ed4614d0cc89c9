#include "electronics/electronics_quarantine_store.hpp"

#include <fmt/format.h>

#include "db/statement.hpp"
#include "electronics/electronics_legacy_import.hpp"
#include "electronics/electronics_list_paging.hpp"
#include "electronics/electronics_register_schema.hpp"
#include "electronics/electronics_register_store.hpp"
#include "json/json.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

constexpr std::string_view kDuplicateNormKey = "electronics_register_duplicate_norm";

constexpr std::string_view kQuarantineColumns =
    "id, migration_id, source_key, source_index, raw_json, error, resolved_at, version, created_at, updated_at";

Result<json::Value> read_quarantine_row(const db::Row& row) {
  const auto source_index = TRY(row.get_optional_int64(3));
  return json::Value::object({{"created_at", TRY(row.get_text(8))},
                              {"error", TRY(row.get_text(5))},
                              {"id", TRY(row.get_text(0))},
                              {"migration_id", TRY(row.get_text(1))},
                              {"raw_json", TRY(row.get_text(4))},
                              {"resolved_at", json::json_value_from_opt_str(TRY(row.get_optional_text(6)))},
                              {"source_index", source_index ? json::Value(*source_index) : json::Value()},
                              {"source_key", TRY(row.get_text(2))},
                              {"updated_at", TRY(row.get_text(9))},
                              {"version", TRY(row.get_int64(7))}});
}

std::string quarantined_text(std::int64_t count) {
  return fmt::format("{} legacy record(s) were quarantined; review electronics_migration_quarantine", count);
}

// What a retry imports, by where the entry came from: an item is inserted as
// an item and a history entry as an audit row, each with its own refusal
// when the register already holds it.
Result<void> import_quarantined_entry(db::Connection& c, std::string_view source_key, const json::Value& entry) {
  if (source_key == kLegacyAuditKey) {
    if (!TRY(insert_legacy_electronics_audit_entry(c, entry)))
      return phone::refuse("retry import skipped because an audit entry with this id already exists");
    return {};
  }
  if (!TRY(insert_legacy_electronics_record(c, entry)))
    return phone::refuse("retry import skipped because an active electronics record already exists for this identity");
  return {};
}

struct Resolved {
  json::Value row;
  json::Value state;
};

// The shared end of a retry and a dismissal: the row as stored now, the
// recount and the state after it.
Result<Resolved> read_back_and_recount(db::Connection& c, std::string_view id, std::string_view missing) {
  auto row = TRY(fetch_electronics_quarantine_row(c, id));
  if (!row) return phone::refuse(missing);
  TRY(refresh_electronics_migration_state(c));
  return Resolved{std::move(*row), TRY(read_electronics_migration_state(c))};
}

ElectronicsChange resolution_change(std::string_view action, json::Value request, Resolved resolved) {
  json::Value answer = json::Value::object({{"migration_status", resolved.state}, {"quarantine", resolved.row}});
  return ElectronicsChange{ElectronicsAuditEntry{.electronics_id = std::nullopt,
                                                 .action = std::string(action),
                                                 .reason = std::nullopt,
                                                 .request = std::move(request),
                                                 .result = std::move(resolved.state),
                                                 .snapshot = std::move(resolved.row)},
                           std::move(answer)};
}

}  // namespace

Result<json::Value> read_electronics_migration_state(db::Connection& c) {
  auto state = TRY(db::query_optional_row(
      c,
      "SELECT status, imported_records, imported_audit, quarantined, last_error, updated_at "
      "FROM electronics_migration_state WHERE migration_id=?1",
      {kElectronicsMigrationId}, [](const db::Row& row) -> Result<json::Value> {
        return json::Value::object({{"imported_audit", TRY(row.get_int64(2))},
                                    {"imported_records", TRY(row.get_int64(1))},
                                    {"last_error", json::json_value_from_opt_str(TRY(row.get_optional_text(4)))},
                                    {"migration_id", kElectronicsMigrationId},
                                    {"quarantined", TRY(row.get_int64(3))},
                                    {"status", TRY(row.get_text(0))},
                                    {"updated_at", TRY(row.get_text(5))}});
      }));
  return state ? std::move(*state) : json::Value();
}

Result<void> refresh_electronics_migration_state(db::Connection& c) {
  const std::int64_t unresolved = TRY(count_unresolved_electronics_quarantine(c));
  const std::string now = phone::utc_now_rfc3339();
  if (unresolved != 0) {
    TRY(db::conn_execute(c,
                         "UPDATE electronics_migration_state SET status='needs_attention', quarantined=?1, "
                         "last_error=?2, updated_at=?3, version=version+1 WHERE migration_id=?4",
                         {unresolved, quarantined_text(unresolved), now, kElectronicsMigrationId}));
  } else {
    TRY(db::conn_execute(c,
                         "UPDATE electronics_migration_state SET status='complete', quarantined=0, last_error=NULL, "
                         "updated_at=?1, version=version+1 WHERE migration_id=?2",
                         {now, kElectronicsMigrationId}));
  }
  // The flag only mirrors the state for older readers; nothing of ours
  // depends on it, so its failure does not undo the resolution.
  (void)db::conn_execute(c, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)",
                         {kElectronicsMigratedFlag, unresolved != 0 ? "false" : "true"});
  return {};
}

Result<std::optional<json::Value>> fetch_electronics_quarantine_row(db::Connection& c, std::string_view id) {
  return db::query_optional_row(
      c, fmt::format("SELECT {} FROM electronics_migration_quarantine WHERE id=?1", kQuarantineColumns), {id},
      read_quarantine_row);
}

Result<json::Value> db_electronics_migration_status(db::Database& database) {
  auto guard = TRY(database.conn());
  return read_electronics_migration_state(*guard);
}

Result<json::Value> db_electronics_migration_quarantine_list_page(db::Database& database,
                                                                  const QuarantinePageQuery& query) {
  TRY(require_cursor_pair(query.before_created_at.has_value(), query.before_id.has_value()));
  const std::int64_t page_size = clamp_page_size(query.limit, kMaxQuarantinePageSize);
  auto guard = TRY(database.conn());
  auto rows = TRY(db::query_rows(
      *guard,
      fmt::format("SELECT {} FROM electronics_migration_quarantine WHERE migration_id=?1 "
                  "AND (?2 = 1 OR resolved_at IS NULL) "
                  "AND (?3 IS NULL OR created_at<?3 OR (created_at=?3 AND id<?4)) "
                  "ORDER BY created_at DESC, id DESC LIMIT ?5",
                  kQuarantineColumns),
      {kElectronicsMigrationId, query.include_resolved ? 1 : 0, query.before_created_at, query.before_id,
       page_size},
      read_quarantine_row));
  auto state = TRY(read_electronics_migration_state(*guard));
  return json::Value::object(
      {{"items", json::Array(std::move(rows))}, {"limit", page_size}, {"migration_status", std::move(state)}});
}

Result<json::Value> db_electronics_migration_quarantine_retry(db::Database& database, std::string_view quarantine_id,
                                                              std::int64_t expected_version,
                                                              const std::optional<std::string>& corrected_json,
                                                              std::int64_t user_id, std::string_view user_name) {
  const std::string id(quarantine_id);
  return run_electronics_change(
      database, user_id, user_name, std::nullopt,
      [&](db::Connection& c, const ElectronicsActor& actor) -> Result<ElectronicsChange> {
        struct Pending {
          std::string source_key;
          std::optional<std::int64_t> source_index;
          std::string raw_json;
          std::int64_t version;
        };
        auto pending = db::query_optional_row(
            c,
            "SELECT source_key, source_index, raw_json, version FROM electronics_migration_quarantine "
            "WHERE id=?1 AND resolved_at IS NULL",
            {id}, [](const db::Row& row) -> Result<Pending> {
              return Pending{TRY(row.get_text(0)), TRY(row.get_optional_int64(1)), TRY(row.get_text(2)),
                             TRY(row.get_int64(3))};
            });
        if (!pending || !*pending) return phone::refuse("quarantine row not found or already resolved");
        const Pending& entry = **pending;
        if (entry.version != expected_version)
          return std::unexpected(version_conflict_error(expected_version, entry.version));
        if (entry.source_key == kDuplicateNormKey)
          return phone::refuse(
              "duplicate-norm quarantine rows were already soft-deleted; dismiss them instead of retrying");
        // A whole settings value that failed (not JSON, not an array) is no
        // single entry; importing it as one item would be a guess.
        if (!entry.source_index) return phone::refuse("a whole legacy value cannot be retried; dismiss it");

        std::string text = entry.raw_json;
        if (corrected_json) {
          const std::string_view trimmed = phone::trim_unicode(*corrected_json);
          if (!trimmed.empty()) text = std::string(trimmed);
        }
        auto value = json::parse_json_value_text(text);
        if (!value) return phone::refuse("corrected JSON is invalid: " + value.error().message);
        TRY(import_quarantined_entry(c, entry.source_key, *value));

        const std::string now = phone::utc_now_rfc3339();
        const auto changed = TRY(db::conn_execute(
            c,
            "UPDATE electronics_migration_quarantine SET resolved_at=?1, updated_at=?1, version=version+1, "
            "raw_json=?2, updated_by_id=?3, updated_by_name=?4 WHERE id=?5 AND version=?6 AND resolved_at IS NULL",
            {now, text, actor.id, actor.name, id, expected_version}));
        if (changed != 1) return phone::refuse("quarantine retry failed (concurrent modification)");
        auto resolved = TRY(read_back_and_recount(c, id, "quarantine row missing after retry"));
        return resolution_change(
            "migration_quarantine_retry",
            json::Value::object({{"corrected", corrected_json.has_value()}, {"quarantine_id", id}}),
            std::move(resolved));
      });
}

Result<json::Value> db_electronics_migration_quarantine_dismiss(db::Database& database,
                                                                std::string_view quarantine_id,
                                                                std::int64_t expected_version, std::int64_t user_id,
                                                                std::string_view user_name) {
  const std::string id(quarantine_id);
  return run_electronics_change(
      database, user_id, user_name, std::nullopt,
      [&](db::Connection& c, const ElectronicsActor& actor) -> Result<ElectronicsChange> {
        const auto changed = TRY(db::conn_execute(
            c,
            "UPDATE electronics_migration_quarantine SET resolved_at=?1, updated_at=?1, version=version+1, "
            "updated_by_id=?2, updated_by_name=?3 WHERE id=?4 AND version=?5 AND resolved_at IS NULL",
            {phone::utc_now_rfc3339(), actor.id, actor.name, id, expected_version}));
        if (changed != 1)
          return phone::refuse("quarantine dismiss failed (not found, already resolved, or version conflict)");
        auto resolved = TRY(read_back_and_recount(c, id, "quarantine row missing after dismiss"));
        return resolution_change("migration_quarantine_dismiss", json::Value::object({{"quarantine_id", id}}),
                                 std::move(resolved));
      });
}

}  // namespace pos::electronics
