// The settings key/value store (table `settings`: key TEXT PRIMARY KEY,
// value TEXT NOT NULL). Values are plain texts; keys and values are neither
// trimmed nor checked here.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::db {

// Each takes the lock itself: never call them while holding a ConnGuard.
// A key that was never written reads as none.
Result<std::optional<std::string>> read_setting(const Database& db, std::string_view key,
                                                std::source_location location = std::source_location::current());
// Inserts or replaces the row of `key`, in autocommit mode.
Result<void> write_setting(const Database& db, std::string_view key, std::string_view value,
                           std::source_location location = std::source_location::current());

// The same on a connection the caller holds (inside its transaction, if any).
Result<std::optional<std::string>> read_setting_on(Connection& connection, std::string_view key);
Result<void> write_setting_on(Connection& connection, std::string_view key, std::string_view value);

// `db_schema_version` as a number: absent or not numeric is 0, a text that
// begins with digits gives those digits. Fails when `settings` is missing.
Result<std::int64_t> read_schema_version(Connection& connection);

// Settings that never fail: a failed read looks like an absent key and a
// failed write is dropped. The backup work uses it so that a busy database
// never stops a backup.
class SettingsAccess {
 public:
  virtual ~SettingsAccess() = default;
  virtual std::optional<std::string> get(std::string_view key) = 0;
  virtual void set(std::string_view key, std::string_view value) = 0;
};

std::optional<std::string> settings_get_quiet(Connection& connection, std::string_view key);
void settings_set_quiet(Connection& connection, std::string_view key, std::string_view value);

// Over a connection of its own (the backup run started without a window).
class ConnectionSettings final : public SettingsAccess {
 public:
  explicit ConnectionSettings(Connection& connection) : connection_(connection) {}
  std::optional<std::string> get(std::string_view key) override { return settings_get_quiet(connection_, key); }
  void set(std::string_view key, std::string_view value) override { settings_set_quiet(connection_, key, value); }

 private:
  Connection& connection_;
};

// Over the shared Database, one short use of the lock per call.
class DatabaseSettings final : public SettingsAccess {
 public:
  explicit DatabaseSettings(Database db) : db_(std::move(db)) {}
  std::optional<std::string> get(std::string_view key) override;
  void set(std::string_view key, std::string_view value) override;

 private:
  Database db_;
};

}  // namespace pos::db
