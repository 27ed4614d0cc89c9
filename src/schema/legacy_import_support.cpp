#include "schema/legacy_import_support.hpp"

#include <fmt/format.h>

#include "base/log.hpp"
#include "db/schema_steps.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::db::legacy {
namespace {

std::shared_ptr<spdlog::logger> logger() { return log::target("app_lib::database"); }

constexpr std::string_view kQuarantineTable = R"(CREATE TABLE IF NOT EXISTS legacy_import_quarantine (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source_key TEXT NOT NULL,
    element_index INTEGER,
    value TEXT NOT NULL,
    reason TEXT NOT NULL,
    quarantined_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP
))";

}  // namespace

std::string json_list_text(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  return member && member->is_array() ? json::json_value_to_text(*member) : std::string("[]");
}

Result<std::optional<std::string>> read_value(Connection& connection, std::string_view key) {
  auto value = TRY(query_optional_row(connection, "SELECT value FROM settings WHERE key = ?1", {key},
                                      read_optional_text));
  if (!value) return std::optional<std::string>();
  return std::move(*value);
}

Result<void> keep_unimported(Connection& connection, std::string_view key, std::optional<std::int64_t> position,
                             std::string_view value, std::string_view reason) {
  TRY(run_required(connection, kQuarantineTable));
  TRY(conn_execute(connection,
                   "INSERT INTO legacy_import_quarantine (source_key, element_index, value, reason) "
                   "VALUES (?1, ?2, ?3, ?4)",
                   {key, position, value, reason}));
  return {};
}

Result<void> finish_key(Connection& connection, std::string_view key, std::string_view imported_line,
                        const Tally& tally) {
  TRY(conn_execute(connection, "DELETE FROM settings WHERE key = ?1", {key}));
  // When nothing went into the tables and something was kept, only the
  // warning is true.
  const bool everything_kept = tally.imported == 0 && tally.kept > 0;
  if (!everything_kept && imported_line.find("{}") != std::string_view::npos)
    logger()->info(fmt::runtime(imported_line), tally.imported);
  else if (!everything_kept)
    logger()->info(imported_line);
  if (tally.kept > 0)
    logger()->info("Warning: kept {} record(s) of {} that could not be imported in legacy_import_quarantine",
                   tally.kept, key);
  return {};
}

Result<void> import_list(Connection& connection, const ListImport& list, const InsertRecord& insert) {
  const auto text = TRY(read_value(connection, list.key));
  if (!text) return {};
  Tally tally;
  auto records = json::parse_json_value_list(*text);
  if (!records) {
    // Kept whole: the text may still be read by hand, and the key no longer
    // stands in the way of the next start.
    TRY(keep_unimported(connection, list.key, std::nullopt, *text,
                        fmt::format("not a JSON list: {}", records.error().message)));
    tally.kept = 1;
    return finish_key(connection, list.key, list.imported_line, tally);
  }
  auto statement = TRY(conn_prepare(connection, list.insert_sql));
  for (std::size_t i = 0; i < records->size(); ++i) {
    const json::Value& record = (*records)[i];
    const auto position = static_cast<std::int64_t>(i);
    std::string_view refused;
    if (!record.is_object()) refused = "not a JSON object";
    else if (!TRY(insert(statement, record, position))) refused = "refused by an existing row";
    if (refused.empty()) {
      ++tally.imported;
      continue;
    }
    TRY(keep_unimported(connection, list.key, position, json::json_value_to_text(record), refused));
    ++tally.kept;
  }
  return finish_key(connection, list.key, list.imported_line, tally);
}

}  // namespace pos::db::legacy
