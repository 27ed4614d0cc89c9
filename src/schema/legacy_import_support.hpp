// Shared steps of the imports of settings-held data of older releases:
// reading a key, turning a record's members into column values, keeping what
// cannot be imported, and finishing a key.
//
// Older releases kept whole record lists as one JSON text under a settings
// key. An import moves each record into its table and deletes the key only
// after every record is either in its table or kept in
// `legacy_import_quarantine` (a record that is not a JSON object, a record
// the table refused, or a whole text that is no JSON list), so no record is
// ever dropped. The runner wraps each import in a savepoint: a database
// failure undoes the import and keeps the key for the next start.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::db::legacy {

// ---- Member rules: a member that is missing or of another JSON type takes
// the column's default; nothing is parsed or normalised.

// A JSON string, else the default (a number is not turned into text).
inline std::string text(const json::Value& record, std::string_view key, std::string_view fallback = {}) {
  const json::Value* member = record.get(key);
  const std::string* value = member ? member->get_string() : nullptr;
  return value ? *value : std::string(fallback);
}

inline std::optional<std::string> optional_text(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  const std::string* value = member ? member->get_string() : nullptr;
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

// Any JSON number as a real number.
inline std::optional<double> optional_real(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  return member ? member->get_f64() : std::nullopt;
}

inline double real(const json::Value& record, std::string_view key) {
  return optional_real(record, key).value_or(0.0);
}

// A JSON integer that fits 64 bits; 2.5, 3.0 and 1e3 are not integers.
inline std::int64_t integer(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  return member ? member->get_i64().value_or(0) : 0;
}

// A JSON boolean as 1 or 0; the number 1 is not a flag.
inline std::int64_t flag(const json::Value& record, std::string_view key) {
  const json::Value* member = record.get(key);
  return member && member->get_bool().value_or(false) ? 1 : 0;
}

// A JSON array written back as compact text, else "[]".
std::string json_list_text(const json::Value& record, std::string_view key);

// ---- Keys and what cannot be imported.

// The key's stored text; none when the key is absent or NULL. A value of
// another storage class, or text that is not UTF-8, fails (the key stays).
Result<std::optional<std::string>> read_value(Connection& connection, std::string_view key);

// Writes a record that cannot be imported to `legacy_import_quarantine`
// (made on first use) with the key it came from, its place in the list
// (none for a whole text) and why.
Result<void> keep_unimported(Connection& connection, std::string_view key, std::optional<std::int64_t> position,
                             std::string_view value, std::string_view reason);

struct Tally {
  std::int64_t imported = 0;
  std::int64_t kept = 0;
};

// Deletes the key, then logs `imported_line` (with the imported count when
// it has a placeholder) unless everything was kept, and a warning when
// records were kept.
Result<void> finish_key(Connection& connection, std::string_view key, std::string_view imported_line,
                        const Tally& tally);

// Inserts one record (a JSON object) with the prepared statement; answers
// false when the table refused it without an error (OR IGNORE met a row).
using InsertRecord = std::function<Result<bool>(Statement& insert, const json::Value& record, std::int64_t position)>;

// What an INSERT OR IGNORE answered: true when its row went in.
inline Result<bool> inserted_row(Result<std::int64_t> changed) {
  if (!changed) return std::unexpected(changed.error());
  return *changed > 0;
}

struct ListImport {
  std::string_view key;
  std::string_view insert_sql;
  std::string_view imported_line;  // "Migrated {} ... to dedicated table"
};

// The whole import of one list key: nothing when the key is absent or NULL;
// otherwise every record into its table or into the quarantine, then the key
// is deleted and the import logged.
Result<void> import_list(Connection& connection, const ListImport& list, const InsertRecord& insert);

}  // namespace pos::db::legacy
