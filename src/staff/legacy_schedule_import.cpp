#include "staff/legacy_schedule_import.hpp"

#include "accounts/audit_log_store.hpp"
#include "accounts/users_store.hpp"
#include "db/value_helpers.hpp"
#include "staff/schedule_shift_store.hpp"

namespace pos::staff {
namespace {

// The note of a shift whose person could not be matched; its failure is
// dropped, since the row it describes is still to be written.
void note_unresolved_row(db::Database& db, const LegacyScheduleShift& shift, std::int64_t match_count,
                         std::string_view actor, std::chrono::system_clock::time_point now) {
  accounts::AuditRow row;
  row.action = "migration.schedule_row_unresolved";
  row.user = actor;
  row.details = json::json_value_to_text(json::Value::object(
      {{"match_count", match_count}, {"public_id", shift.public_id}, {"user_name", shift.user_name}}));
  row.entity_type = "schedule_shift";
  row.entity_id = shift.public_id;
  row.severity = "medium";
  (void)accounts::db_add_audit_entry(db, accounts::audit_entry_id("audit-mig-", now, accounts::RandomPart::Decimal),
                                     row, now);
}

}  // namespace

std::string legacy_name_key(std::string_view name) {
  std::string key(db::trim_unicode(name));
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

Result<LegacyImportResult> import_legacy_schedule_shift(db::Database& db, const LegacyScheduleShift& shift,
                                                        std::string_view actor,
                                                        std::chrono::system_clock::time_point now) {
  if (TRY(find_schedule_shift_id(db, shift.public_id)))
    return LegacyImportResult{shift.public_id, "skipped", std::nullopt};

  const std::string key = legacy_name_key(shift.user_name);
  const auto users = TRY(accounts::load_all_users(db));
  std::int64_t match_count = 0;
  std::optional<std::int64_t> matched;
  for (const auto& user : users) {
    if (!user.id || legacy_name_key(user.name) != key) continue;
    ++match_count;
    matched = user.id;
  }
  const bool resolved = match_count == 1;
  if (!resolved) note_unresolved_row(db, shift, match_count, actor, now);

  NewScheduleShift row;
  row.public_id = shift.public_id;
  row.user_id = resolved ? matched : std::nullopt;
  row.user_name = shift.user_name;
  row.date = shift.date;
  row.start_time = shift.start_time;
  row.end_time = shift.end_time;
  row.role = shift.role;
  row.notes = shift.notes;
  row.archived = !resolved;
  TRY(db_add_schedule_shift(db, row, actor, now));
  return LegacyImportResult{shift.public_id, resolved ? "imported" : "archived", row.user_id};
}

}  // namespace pos::staff
