#include "commercial/document_store.hpp"
#include "commercial/setup_store.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "json/json.hpp"

namespace pos::commercial {
namespace {

Result<CommercialReminderRule> read_rule_row(const db::Row& row) {
  CommercialReminderRule r;
  r.id = TRY(row.get_optional_int64(0));
  r.public_id = TRY(row.get_text(1));
  r.name = TRY(row.get_text(2));
  r.trigger = TRY(row.get_text(3));
  r.offset_days = TRY(row.get_int64(4));
  int c = 5;
  for (auto* text : {&r.channel, &r.tone, &r.subject, &r.body}) *text = TRY(row.get_text(c++));
  r.active = TRY(row.get_int64(c++)) == 1;
  r.created_at = TRY(row.get_optional_text(c++)).value_or("");
  r.updated_at = TRY(row.get_optional_text(c++)).value_or("");
  return r;
}

}  // namespace

Result<std::vector<CommercialReminderRule>> db_list_commercial_reminder_rules(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, public_id, name, \"trigger\", offset_days, channel, tone, subject, body, active, "
                        "created_at, updated_at FROM commercial_reminder_rules ORDER BY offset_days ASC, id ASC",
                        {}, read_rule_row);
}

Result<CommercialReminderRule> db_save_commercial_reminder_rule(db::Database& db, CommercialReminderRule r,
                                                                TimePoint now) {
  if (db::trim_unicode(r.name).empty()) return fail("Reminder name is required.");
  auto guard = TRY(db.conn());
  std::string public_id(db::trim_unicode(r.public_id));
  if (public_id.empty()) public_id = new_setup_public_id("rrule_", now);
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO commercial_reminder_rules (public_id, name, \"trigger\", offset_days, channel, tone, subject, body, "
      "active, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, CURRENT_TIMESTAMP) ON CONFLICT(public_id) DO "
      "UPDATE SET name = excluded.name, \"trigger\" = excluded.\"trigger\", offset_days = excluded.offset_days, "
      "channel = excluded.channel, tone = excluded.tone, subject = excluded.subject, body = excluded.body, "
      "active = excluded.active, updated_at = CURRENT_TIMESTAMP",
      {public_id, r.name, r.trigger, r.offset_days, r.channel, r.tone, r.subject, r.body, r.active}));
  r.public_id = std::move(public_id);
  return r;
}

Result<void> db_delete_commercial_reminder_rule(db::Database& db, const std::string& public_id) {
  auto guard = TRY(db.conn());
  const auto changed =
      TRY(db::conn_execute(*guard, "DELETE FROM commercial_reminder_rules WHERE public_id = ?1", {public_id}));
  if (changed == 0) return fail("Reminder rule not found.", ErrorKind::NotFound);
  return {};
}

Result<void> db_record_commercial_reminder_sent(db::Database& db, const CommercialReminderLogEntry& entry) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard,
                       "INSERT INTO commercial_reminder_log (document_public_id, rule_public_id, channel, tone, "
                       "subject, body) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                       {entry.document_public_id, entry.rule_public_id, entry.channel, entry.tone, entry.subject,
                        entry.body}));
  const auto metadata = json::json_value_to_text(
      json::Value::object({{"channel", json::Value(entry.channel)}, {"tone", json::Value(entry.tone)}}));
  (void)add_activity(*guard, entry.document_public_id, "reminder_sent", "system", "Reminder via " + entry.channel,
                     metadata);
  return {};
}

}  // namespace pos::commercial
