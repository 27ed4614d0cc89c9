#include "accounts/owner_pin.hpp"

#include <charconv>

#include "accounts/audit_log_store.hpp"
#include "accounts/pin_check.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::accounts {
namespace {

constexpr std::string_view kSavePin = "INSERT OR REPLACE INTO settings (key, value) VALUES ('owner_pin', ?1)";
constexpr std::string_view kSaveLength =
    "INSERT OR REPLACE INTO settings (key, value) VALUES ('owner_pin_length', ?1)";
constexpr std::string_view kReadPin = "SELECT value FROM settings WHERE key = 'owner_pin'";
constexpr std::string_view kReadLength = "SELECT value FROM settings WHERE key = 'owner_pin_length'";

}  // namespace

std::optional<std::uint64_t> parse_owner_pin_length(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<void> db_save_owner_pin(db::Database& db, std::string_view pin, std::uint64_t length, std::string_view actor,
                               std::chrono::system_clock::time_point now) {
  std::string stored;
  if (!pin.empty()) {
    auto prepared = TRY(prepare_pin_for_storage(std::string(pin)));
    if (prepared) stored = prepared->phc;
  }
  auto guard = TRY(db.conn());
  auto& connection = *guard;
  auto tx = TRY(db::Transaction::immediate(connection));
  TRY(db::conn_execute(connection, kSavePin, {stored}));
  TRY(db::conn_execute(connection, kSaveLength, {std::to_string(length)}));
  TRY(insert_audit_log_entry(connection,
                             AuditRow{.action = "owner.pin_changed",
                                      .user = std::string(actor),
                                      .details = "Owner PIN changed",
                                      .entity_type = "system",
                                      .entity_id = "owner_pin",
                                      .severity = "high"},
                             now));
  return tx.commit();
}

Result<std::optional<OwnerPin>> db_get_owner_pin(db::Database& db) {
  auto guard = TRY(db.conn());
  auto pin = TRY(db::query_optional_row(*guard, kReadPin, {}, db::read_text));
  auto length = TRY(db::query_optional_row(*guard, kReadLength, {}, db::read_text));
  if (!pin || !length) return std::optional<OwnerPin>();
  const auto parsed = parse_owner_pin_length(*length);
  const std::uint64_t value = parsed ? *parsed : static_cast<std::uint64_t>(pin->size());
  return std::optional<OwnerPin>(OwnerPin{std::move(*pin), value});
}

}  // namespace pos::accounts
