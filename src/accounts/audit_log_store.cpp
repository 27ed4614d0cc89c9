#include "accounts/audit_log_store.hpp"

#include "base/crypto_text.hpp"


#include <array>

#include <fmt/format.h>

#include "base/time_text.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kInsertEntry = R"sql(
INSERT INTO audit_log (entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)
)sql";

constexpr std::string_view kSelectAll = R"sql(
SELECT id, entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity
FROM audit_log ORDER BY timestamp DESC LIMIT ?1 OFFSET ?2
)sql";
constexpr std::string_view kSelectByDateRange = R"sql(
SELECT id, entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity
FROM audit_log WHERE timestamp >= ?1 AND timestamp <= ?2 ORDER BY timestamp DESC
)sql";
constexpr std::string_view kSelectByAction = R"sql(
SELECT id, entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity
FROM audit_log WHERE action = ?1 ORDER BY timestamp DESC
)sql";
constexpr std::string_view kSelectByEntity = R"sql(
SELECT id, entry_id, timestamp, action, user, details, entity_type, entity_id, old_value, new_value, severity
FROM audit_log WHERE entity_type = ?1 AND entity_id = ?2 ORDER BY timestamp DESC
)sql";

constexpr std::array<db::JsonColumn, 11> kEntryColumns{{
    {"id", 0, db::ColumnKind::Int64},
    {"entry_id", 1, db::ColumnKind::Text},
    {"timestamp", 2, db::ColumnKind::Text},
    {"action", 3, db::ColumnKind::Text},
    {"user", 4, db::ColumnKind::Text},
    {"details", 5, db::ColumnKind::Text},
    {"entity_type", 6, db::ColumnKind::OptionalText},
    {"entity_id", 7, db::ColumnKind::OptionalText},
    {"old_value", 8, db::ColumnKind::OptionalText},
    {"new_value", 9, db::ColumnKind::OptionalText},
    {"severity", 10, db::ColumnKind::Text},
}};

constexpr std::array<std::string_view, 7> kSecretWords{"password", "pin",   "owner_pin", "recovery_key",
                                                       "secret",   "token", "api_key"};

bool is_secret_key(std::string_view key) {
  std::string lower(key);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view word : kSecretWords) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

void redact(json::Value& value) {
  if (value.is_array()) {
    for (auto& element : value.as_array()) redact(element);
  } else if (value.is_object()) {
    for (auto& member : value.as_object()) {
      if (is_secret_key(member.key)) {
        member.value = json::Value("[REDACTED]");
      } else {
        redact(member.value);
      }
    }
  }
}

db::Param optional_param(const std::optional<std::string>& text) {
  if (text) return db::Param(*text);
  return db::Param(nullptr);
}

Result<std::int64_t> insert_row(db::Connection& connection, std::string_view entry_id, const AuditRow& row,
                                const std::optional<std::string>& old_value,
                                const std::optional<std::string>& new_value,
                                std::chrono::system_clock::time_point now) {
  const std::string timestamp = rfc3339_utc(now);
  TRY(db::conn_execute(connection, kInsertEntry,
                       {entry_id, timestamp, row.action, row.user, row.details, optional_param(row.entity_type),
                        optional_param(row.entity_id), optional_param(old_value), optional_param(new_value),
                        row.severity}));
  return db::last_insert_rowid(connection);
}

Result<json::Value> read_entries(db::Database& db, std::string_view sql, std::initializer_list<db::Param> params) {
  auto guard = TRY(db.conn());
  auto rows = TRY(db::query_rows(*guard, sql, params,
                                 [](const db::Row& row) { return db::read_json_row(row, kEntryColumns); }));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

}  // namespace

std::uint32_t random_u32() {
  std::array<std::uint8_t, 4> bytes{};
  random_bytes(bytes);
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string audit_entry_id(std::string_view prefix, std::chrono::system_clock::time_point now, RandomPart part) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  if (part == RandomPart::Hex8) return fmt::format("{}{}-{:08x}", prefix, static_cast<std::int64_t>(ms), random_u32());
  return fmt::format("{}{}-{}", prefix, static_cast<std::int64_t>(ms), random_u32());
}

std::optional<std::string> redact_audit_value(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  auto parsed = json::parse_json_value_text(*value);
  if (!parsed) return value;
  redact(*parsed);
  return json::json_value_to_text(*parsed);
}

Result<std::int64_t> insert_audit_log_entry(db::Connection& connection, const AuditRow& row,
                                            std::chrono::system_clock::time_point now) {
  const std::string entry_id = audit_entry_id("audit-", now, RandomPart::Decimal);
  return insert_row(connection, entry_id, row, redact_audit_value(row.old_value), redact_audit_value(row.new_value),
                    now);
}

Result<std::int64_t> add_audit_entry_on(db::Connection& connection, std::string_view entry_id, const AuditRow& row,
                                        std::chrono::system_clock::time_point now) {
  return insert_row(connection, entry_id, row, row.old_value, row.new_value, now);
}

Result<std::int64_t> db_add_audit_entry(db::Database& db, std::string_view entry_id, const AuditRow& row,
                                        std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  return add_audit_entry_on(*guard, entry_id, row, now);
}

Result<json::Value> db_get_all_audit_entries(db::Database& db, std::int64_t limit, std::int64_t offset) {
  return read_entries(db, kSelectAll, {limit, offset});
}

Result<json::Value> db_get_audit_by_date_range(db::Database& db, std::string_view start, std::string_view end) {
  return read_entries(db, kSelectByDateRange, {start, end});
}

Result<json::Value> db_get_audit_by_action(db::Database& db, std::string_view action) {
  return read_entries(db, kSelectByAction, {action});
}

Result<json::Value> db_get_audit_by_entity(db::Database& db, std::string_view entity_type, std::string_view entity_id) {
  return read_entries(db, kSelectByEntity, {entity_type, entity_id});
}

}  // namespace pos::accounts
