// Print templates, recurring schedules, reminder rules and the log of sent
// reminders.
#pragma once

#include <string>
#include <vector>

#include "base/result.hpp"
#include "commercial/commercial_ids.hpp"
#include "commercial/setup_records.hpp"
#include "db/database.hpp"

namespace pos::commercial {

// Templates: the HTML is cleaned on save and again on listing.
Result<std::vector<CommercialDocumentTemplate>> db_list_commercial_templates(db::Database& db);
Result<CommercialDocumentTemplate> db_save_commercial_template(db::Database& db, CommercialDocumentTemplate tpl,
                                                               TimePoint now);
Result<void> db_delete_commercial_template(db::Database& db, const std::string& public_id);

// Schedules: stored and listed; nothing issues documents from them yet.
Result<std::vector<CommercialRecurringDocument>> db_list_commercial_recurring(db::Database& db);
Result<CommercialRecurringDocument> db_save_commercial_recurring(db::Database& db, CommercialRecurringDocument rec,
                                                                 TimePoint now);
Result<void> db_delete_commercial_recurring(db::Database& db, const std::string& public_id);

Result<std::vector<CommercialReminderRule>> db_list_commercial_reminder_rules(db::Database& db);
Result<CommercialReminderRule> db_save_commercial_reminder_rule(db::Database& db, CommercialReminderRule rule,
                                                                TimePoint now);
Result<void> db_delete_commercial_reminder_rule(db::Database& db, const std::string& public_id);
Result<void> db_record_commercial_reminder_sent(db::Database& db, const CommercialReminderLogEntry& entry);

}  // namespace pos::commercial
