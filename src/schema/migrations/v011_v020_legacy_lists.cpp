#include "schema/migrations/v011_v020_legacy_lists.hpp"

#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::db {

Result<std::optional<LegacyList>> read_legacy_list(Connection& connection, std::string_view select_sql) {
  auto stored = TRY(query_optional_row(connection, select_sql, {}, read_optional_text));
  if (!stored || !*stored) return std::optional<LegacyList>();
  LegacyList list{std::move(**stored), std::nullopt};
  // A text that is no JSON array (or has more after it) moves nothing; the
  // caller keeps it whole.
  if (auto parsed = json::parse_json_value_list(list.text)) list.elements = std::move(*parsed);
  return std::optional<LegacyList>(std::move(list));
}

Result<void> create_legacy_quarantine(Connection& connection) {
  TRY(run_required(connection, R"sql(
    CREATE TABLE IF NOT EXISTS legacy_import_quarantine (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      source_key TEXT NOT NULL,
      element_index INTEGER,
      element_json TEXT NOT NULL,
      reason TEXT NOT NULL,
      migration_version INTEGER NOT NULL,
      created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
    ))sql"));
  TRY(run_tolerant(connection,
                   "CREATE INDEX IF NOT EXISTS idx_legacy_import_quarantine_source "
                   "ON legacy_import_quarantine (source_key)"));
  return {};
}

Result<void> quarantine_legacy_element(Connection& connection, std::string_view source_key,
                                       std::optional<std::int64_t> element_index, std::string_view element_json,
                                       std::string_view reason, std::int64_t migration_version) {
  TRY(conn_execute(connection,
                   "INSERT INTO legacy_import_quarantine "
                   "(source_key, element_index, element_json, reason, migration_version) "
                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                   {source_key, element_index, element_json, reason, migration_version}));
  return {};
}

namespace legacy_field {

std::optional<std::int64_t> integer(const json::Value& element, std::string_view key) {
  const json::Value* member = element.get(key);
  if (!member || !member->is_integer()) return std::nullopt;
  return member->get_i64();  // none above the signed range
}

std::optional<double> number(const json::Value& element, std::string_view key) {
  const json::Value* member = element.get(key);
  return member ? member->get_f64() : std::nullopt;
}

std::optional<std::string> text(const json::Value& element, std::string_view key) {
  const json::Value* member = element.get(key);
  if (!member || !member->is_string()) return std::nullopt;
  return member->as_string();
}

std::optional<bool> boolean(const json::Value& element, std::string_view key) {
  const json::Value* member = element.get(key);
  return member ? member->get_bool() : std::nullopt;
}

}  // namespace legacy_field
}  // namespace pos::db
