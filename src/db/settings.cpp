#include "db/settings.hpp"

#include "db/statement.hpp"

namespace pos::db {
namespace {

constexpr std::string_view kSelectSetting = "SELECT value FROM settings WHERE key = ?1";
constexpr std::string_view kUpsertSetting = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";

}  // namespace

Result<std::optional<std::string>> read_setting_on(Connection& connection, std::string_view key) {
  return query_optional_row(connection, kSelectSetting, {key}, read_text);
}

Result<void> write_setting_on(Connection& connection, std::string_view key, std::string_view value) {
  TRY(conn_execute(connection, kUpsertSetting, {key, value}));
  return {};
}

Result<std::optional<std::string>> read_setting(const Database& db, std::string_view key,
                                                std::source_location location) {
  auto guard = TRY(db.conn(location));
  return read_setting_on(*guard, key);
}

Result<void> write_setting(const Database& db, std::string_view key, std::string_view value,
                           std::source_location location) {
  auto guard = TRY(db.conn(location));
  return write_setting_on(*guard, key, value);
}

Result<std::int64_t> read_schema_version(Connection& connection) {
  return query_row(connection,
                   "SELECT COALESCE((SELECT CAST(value AS INTEGER) FROM settings WHERE key = 'db_schema_version'), 0)",
                   {}, read_int64);
}

std::optional<std::string> settings_get_quiet(Connection& connection, std::string_view key) {
  auto value = read_setting_on(connection, key);
  return value ? std::move(*value) : std::nullopt;
}

void settings_set_quiet(Connection& connection, std::string_view key, std::string_view value) {
  (void)write_setting_on(connection, key, value);
}

std::optional<std::string> DatabaseSettings::get(std::string_view key) {
  auto value = read_setting(db_, key);
  return value ? std::move(*value) : std::nullopt;
}

void DatabaseSettings::set(std::string_view key, std::string_view value) { (void)write_setting(db_, key, value); }

}  // namespace pos::db
