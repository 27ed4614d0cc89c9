#include "customers/loyalty_import_state.hpp"

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"
#include "history/rewind_common.hpp"

namespace pos::customers {

Result<bool> loyalty_import_completed(db::Connection& connection, std::string_view migration_id) {
  auto done = TRY(db::query_optional_row(
      connection,
      "SELECT status IN ('completed','completed_with_quarantine') FROM loyalty_migration_state WHERE migration_id=?1",
      {migration_id}, [](const db::Row& row) { return row.get_bool(0); }));
  return done.value_or(false);
}

Result<std::optional<std::string>> read_loyalty_setting(db::Connection& connection, std::string_view key) {
  auto value = TRY(db::query_optional_row(connection, "SELECT value FROM settings WHERE key=?1", {key},
                                          db::read_optional_text));
  if (!value) return std::optional<std::string>();
  return *value;
}

Result<void> write_loyalty_import_state(db::Connection& connection, std::string_view migration_id,
                                        const LoyaltyImportOutcome& outcome) {
  std::string_view status = outcome.quarantined > 0 ? "completed_with_quarantine" : "completed";
  TRY(db::conn_execute(connection,
                       "INSERT INTO loyalty_migration_state(migration_id,status,imported_count,quarantined_count,"
                       "source_hash,last_error,updated_at) VALUES (?1,?2,?3,?4,?5,NULL,?6) "
                       "ON CONFLICT(migration_id) DO UPDATE SET status=excluded.status, "
                       "imported_count=excluded.imported_count,quarantined_count=excluded.quarantined_count, "
                       "source_hash=excluded.source_hash,last_error=NULL,updated_at=excluded.updated_at",
                       {migration_id, status, outcome.imported, outcome.quarantined, outcome.source_hash,
                        pos::rfc3339_utc_now()}));
  return {};
}

Result<void> run_loyalty_list_import(db::Connection& connection, const LoyaltyListImport& list) {
  if (TRY(loyalty_import_completed(connection, list.migration_id))) return {};
  LoyaltyImportOutcome outcome;
  auto text = TRY(read_loyalty_setting(connection, list.source_key));
  if (!text) return write_loyalty_import_state(connection, list.migration_id, outcome);
  outcome.source_hash = pos::sha256_hex(*text);

  if (!db::trim_unicode(*text).empty()) {
    auto parsed = json::parse_json_value_text(*text);
    if (!parsed) {
      TRY(list.quarantine(connection, std::nullopt, *text, json::Value(*text), "INVALID_JSON", parsed.error().message));
      ++outcome.quarantined;
    } else if (!parsed->is_array()) {
      TRY(list.quarantine(connection, std::nullopt, *text, *parsed, "EXPECTED_ARRAY", list.not_array_message));
      ++outcome.quarantined;
    } else {
      const auto& elements = parsed->as_array();
      for (std::size_t position = 0; position < elements.size(); ++position) {
        auto imported = list.import_element(connection, elements[position], position);
        if (imported) {
          if (*imported) ++outcome.imported;
          continue;
        }
        if (!history::is_record_failure(imported.error())) return std::unexpected(imported.error());
        TRY(list.quarantine(connection, position, *text, elements[position], list.record_error_code,
                            imported.error().message));
        ++outcome.quarantined;
      }
    }
  }
  return write_loyalty_import_state(connection, list.migration_id, outcome);
}

}  // namespace pos::customers
