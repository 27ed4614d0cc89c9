// Migrations v26 to v49 in their run order. The bodies live in the files of
// their ranges (v026_v030, v031_v032, v033_v038, v039_v048, v049_*).
#include "schema/migrations/v026_v049.hpp"

#include "schema/migrations/migration_list.hpp"

namespace pos::db {

void append_migrations_v26_to_v31(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{26, "Notifications: Telegram push channels, rules, outbox, templates", migration_v26});
  steps.push_back(Migration{27, "Notifications: per-channel bot permissions", migration_v27});
  steps.push_back(Migration{28, "Notifications: per-channel daily summary hour", migration_v28});
  steps.push_back(Migration{29, "Notifications: snooze, health badges, discount/void thresholds", migration_v29});
  steps.push_back(Migration{30, "Notifications: per-channel bot menu language", migration_v30});
  steps.push_back(Migration{31, "Unified stock-take: mode column + migrate stock_takes table", migration_v31});
}

// Runs right after v13 and the cents backfill, before v14 (see migration_list.cpp).
void append_migration_v32(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{32, "sold_imeis ledger backfill (was-v13-duplicate fix)", migration_v32});
}

void append_migrations_v33_to_v49(std::vector<MigrationStep>& steps) {
  steps.push_back(Migration{33, "time_shifts/time_entries: user_name_at_creation snapshot column", migration_v33});
  steps.push_back(Migration{34, "sales: is_unattributed flag + cashier_id=0 backfill", migration_v34});
  steps.push_back(Migration{35, "user_permission_overrides: structured per-user permission table", migration_v35});
  steps.push_back(
      Migration{36, "time_shifts/time_entries: add FOREIGN KEY to users(id) via table rebuild", migration_v36});
  steps.push_back(Migration{37, "schedule_shifts: dedicated table replaces localStorage", migration_v37});
  steps.push_back(
      Migration{38, "sales: auto-maintain is_unattributed invariant via triggers (Req 6.1)", migration_v38});
  steps.push_back(Migration{39, "shift_exceptions: schedule-vs-actual exception storage (Req 5)", migration_v39});
  steps.push_back(Migration{40, "user_targets: per-user sales targets (Req 7.6)", migration_v40});
  steps.push_back(Migration{41, "behavior_signals: per-user signal observations (Req 8)", migration_v41});
  steps.push_back(Migration{42, "owner_alerts: persistent alert queue (Req 9)", migration_v42});
  steps.push_back(
      Migration{43, "signal_delivery_prefs: per-signal-type delivery config (Req 9.7, 9.9)", migration_v43});
  steps.push_back(Migration{
      44, "time_shifts: partial UNIQUE index for one-active-shift-per-user (Req 15.1, 15.7)", migration_v44});
  steps.push_back(Migration{45, "pending_break_proposals: Owner review queue (Req 15.5, 15.8)", migration_v45});
  steps.push_back(Migration{46, "mobile_outbox: mobile-summary payload delivery queue (Req 17)", migration_v46});
  steps.push_back(Migration{47, "purge plaintext recovery key from settings (Req 4.4, 4.6)", migration_v47});
  steps.push_back(
      Migration{48, "employee_notifications: proactive employee coaching toasts (Phase 13)", migration_v48});
  steps.push_back(
      Migration{49, "restaurant-cafe-production-readiness: aggregates + lifecycle tables", migration_v49});
}

}  // namespace pos::db
