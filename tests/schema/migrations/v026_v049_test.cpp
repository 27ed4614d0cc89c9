// Migrations v26 to v49 on a database that release v25 left: the whole run,
// its repetition, the notification settings, the sold-IMEI ledger, the staff
// records (name snapshots, unattributed sales, the rebuild that ties time
// records to users, one active shift per user) and a rebuild that fails.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/schema_probe.hpp"
#include "db/statement.hpp"
#include "v025_database_fixture.hpp"

namespace pos::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

class MigrationsV26ToV49 : public V25Database {};

TEST_F(MigrationsV26ToV49, BringAVersion25DatabaseToVersion49AndARepeatedStartChangesNothing) {
  auto g = guard();
  ASSERT_TRUE(migrate(*g)) << "first run";

  std::vector<std::string> journal = rows(*g, "SELECT version FROM schema_migrations WHERE version > 2 ORDER BY version");
  ASSERT_EQ(journal.size(), 24u);
  EXPECT_EQ(journal.front(), "26");
  EXPECT_EQ(journal.back(), "49");
  EXPECT_EQ(setting(*g, "db_schema_version"), "49");

  for (const char* table :
       {"notification_channels", "notification_rules", "notification_outbox", "notification_templates", "sold_imeis",
        "user_permission_overrides", "schedule_shifts", "schedule_templates", "shift_exceptions", "user_targets",
        "behavior_signals", "owner_alerts", "signal_delivery_prefs", "pending_break_proposals", "mobile_outbox",
        "employee_notifications", "restaurant_orders", "restaurant_order_items", "restaurant_payments",
        "restaurant_order_events", "table_sessions", "recipes", "recipe_ingredients", "waste_log", "modifier_groups",
        "modifiers", "product_modifier_links", "wait_list"})
    EXPECT_TRUE(db::table_exists(*g, table).value()) << table;
  for (const char* column : {"permissions", "daily_summary_hour", "snoozed_until", "last_message_sent_at",
                             "last_error_at", "last_error_message", "language"})
    EXPECT_TRUE(db::column_exists(*g, "notification_channels", column).value()) << column;
  EXPECT_TRUE(db::column_exists(*g, "stock_take_sessions", "mode").value());
  EXPECT_TRUE(db::column_exists(*g, "sales", "is_unattributed").value());
  EXPECT_TRUE(db::trigger_exists(*g, "sales_set_unattributed_on_update").value());
  EXPECT_EQ(setting(*g, "notif_large_discount_threshold_pct"), "20");
  EXPECT_EQ(setting(*g, "notif_large_discount_threshold_amount"), "0");
  EXPECT_EQ(setting(*g, "notif_default_bot_language"), "en");

  const auto schema = rows(*g, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
  LogCapture log;
  ASSERT_TRUE(migrate(*g)) << "second run";
  EXPECT_EQ(rows(*g, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), schema);
  EXPECT_EQ(rows(*g, "SELECT version FROM schema_migrations WHERE version > 2 ORDER BY version"), journal);
  for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr("Applied schema migration"))) << line;
}

TEST_F(MigrationsV26ToV49, NotificationColumnsAreAddedOnlyWhenMissingAndShopSettingsAreKept) {
  auto g = guard();
  // A shop that ran a pre-release build: the channel table already has two of
  // the later columns, and its own thresholds and language are set.
  exec(*g, R"(CREATE TABLE notification_channels (
      id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL DEFAULT 'telegram', label TEXT NOT NULL,
      status TEXT NOT NULL DEFAULT 'pending_verification', encrypted_token TEXT NOT NULL,
      permissions TEXT, snoozed_until INTEGER);
    INSERT INTO notification_channels (label, encrypted_token, permissions) VALUES ('Owner', 'sealed', 'all');
    INSERT INTO settings (key, value) VALUES ('notif_default_bot_language', 'fr'),
                                             ('notif_large_discount_threshold_pct', '35');)");
  LogCapture log;
  ASSERT_TRUE(migrate(*g, 30));

  for (const char* column : {"permissions", "daily_summary_hour", "snoozed_until", "last_message_sent_at",
                             "last_error_at", "last_error_message", "language"})
    EXPECT_TRUE(db::column_exists(*g, "notification_channels", column).value()) << column;
  EXPECT_EQ(text(*g, "SELECT permissions FROM notification_channels"), "all");
  EXPECT_EQ(setting(*g, "notif_default_bot_language"), "fr");
  EXPECT_EQ(setting(*g, "notif_large_discount_threshold_pct"), "35");
  EXPECT_EQ(setting(*g, "notif_large_discount_threshold_amount"), "0");
  EXPECT_TRUE(has_line(log, "info|Added per-channel Telegram bot permissions column"));
  EXPECT_TRUE(has_line(log, "info|Applied schema migration v30 (Notifications: per-channel bot menu language)"));

  // Rules and queued messages go with their channel.
  exec(*g, R"(INSERT INTO notification_rules (channel_id, event_type) VALUES (1, 'sale');
    INSERT INTO notification_outbox (channel_id, event_type, body) VALUES (1, 'sale', 'hello');
    DELETE FROM notification_channels WHERE id = 1;)");
  EXPECT_EQ(scalar_int(*g, "SELECT (SELECT COUNT(*) FROM notification_rules) + (SELECT COUNT(*) FROM notification_outbox)"),
            0);
}

TEST_F(MigrationsV26ToV49, SoldImeiLedgerRecordsEachImeiOfPaidSalesOnce) {
  auto g = guard();
  exec(*g, R"(INSERT INTO sales (id, payment_status, timestamp) VALUES
      (1, 'paid', '2024-01-01 10:00:00'), (2, 'unpaid', '2024-01-02 10:00:00'), (3, 'paid', '2024-01-03 10:00:00');
    INSERT INTO sale_items (id, sale_id, product_id, barcode, product_name, quantity, unit_price, subtotal, imei) VALUES
      (10, 1, 1, 'P', 'Phone', 1, 100, 100, '111'),
      (11, 1, 1, 'C', 'Case', 1, 5, 5, NULL),
      (12, 1, 1, 'C', 'Case', 1, 5, 5, ''),
      (13, 2, 1, 'P', 'Phone', 1, 100, 100, '222'),
      (14, 3, 1, 'P', 'Phone', 1, 100, 100, '111'),
      (15, 3, 1, 'P', 'Phone', 1, 100, 100, '333');)");
  ASSERT_TRUE(migrate(*g, 32));
  EXPECT_THAT(rows(*g, "SELECT imei, sale_item_id, sold_at FROM sold_imeis ORDER BY imei"),
              ElementsAre("111|10|2024-01-01 10:00:00", "333|15|2024-01-03 10:00:00"));
  EXPECT_EQ(text(*g, "SELECT description FROM schema_migrations WHERE version = 32"),
            "sold_imeis ledger backfill (was-v13-duplicate fix)");
}

TEST_F(MigrationsV26ToV49, StaffRecordsAreTiedToUsersAndCashierlessSalesAreMarked) {
  auto g = guard();
  exec(*g, R"(INSERT INTO users (id, name) VALUES (1, 'Ana'), (2, 'Bo');
    INSERT INTO time_shifts (id, user_id, user_name, clock_in, clock_out, status) VALUES
      (1, 1, 'Ana', '2024-01-01 08:00', '', 'active'),
      (2, 1, 'Ana', '2024-01-02 08:00', '', 'active'),
      (3, 2, 'Bo', '2024-01-02 09:00', '2024-01-02 17:00', 'completed'),
      (4, 99, 'Gone', '2024-01-02 09:00', '', 'active');
    INSERT INTO time_entries (id, user_id, user_name, entry_type, timestamp) VALUES
      (1, 1, 'Ana', 'clock_in', '2024-01-01 08:00'), (2, 99, 'Gone', 'clock_in', '2024-01-02 09:00');
    INSERT INTO sales (id, cashier_id) VALUES (1, 0), (2, NULL), (3, 1);)");
  ASSERT_TRUE(migrate(*g, 44));

  // Time records of existing users keep their ids and values, with the name
  // snapshot; those of a deleted user are kept aside, not lost.
  EXPECT_THAT(rows(*g, "SELECT id, user_name_at_creation, status, clock_out FROM time_shifts ORDER BY id"),
              ElementsAre("1|Ana|completed|2024-01-01 08:00", "2|Ana|active|", "3|Bo|completed|2024-01-02 17:00"));
  EXPECT_THAT(rows(*g, "SELECT id, user_name FROM time_shifts__orphans"), ElementsAre("4|Gone"));
  EXPECT_THAT(rows(*g, "SELECT id, user_name_at_creation FROM time_entries"), ElementsAre("1|Ana"));
  EXPECT_THAT(rows(*g, "SELECT id, user_name FROM time_entries__orphans"), ElementsAre("2|Gone"));

  auto refused = [&](const char* sql) {
    auto done = db::conn_execute_no_params(*g, sql);
    return !done && db::is_constraint_violation(done.error());
  };
  EXPECT_TRUE(refused("DELETE FROM users WHERE id = 1")) << "a user with time records stays";
  EXPECT_TRUE(refused("INSERT INTO time_shifts (user_id, user_name, clock_in) VALUES (77, 'X', 'now')"));
  exec(*g, "INSERT INTO time_shifts (user_id, user_name, clock_in) VALUES (2, 'Bo', 'now')");
  EXPECT_TRUE(refused("INSERT INTO time_shifts (user_id, user_name, clock_in) VALUES (2, 'Bo', 'later')"))
      << "a second active shift of one user";

  EXPECT_THAT(rows(*g, "SELECT id, cashier_id, is_unattributed FROM sales ORDER BY id"),
              ElementsAre("1|<null>|1", "2|<null>|1", "3|1|0"));
  exec(*g, "INSERT INTO sales (id, cashier_id, is_unattributed) VALUES (4, NULL, 0)");
  EXPECT_EQ(scalar_int(*g, "SELECT is_unattributed FROM sales WHERE id = 4"), 1);
  exec(*g, "UPDATE sales SET cashier_id = 2 WHERE id = 4");
  EXPECT_EQ(scalar_int(*g, "SELECT is_unattributed FROM sales WHERE id = 4"), 0);
}

TEST_F(MigrationsV26ToV49, ARebuildThatCannotKeepItsOrphansChangesNothingAndStopsTheRun) {
  auto g = guard();
  // A leftover of another shape where the orphan copy must go.
  exec(*g, R"(INSERT INTO users (id, name) VALUES (1, 'Ana');
    INSERT INTO time_shifts (id, user_id, user_name, clock_in) VALUES (1, 1, 'Ana', 'a'), (2, 99, 'Gone', 'b');
    CREATE TABLE time_shifts__orphans (x);)");
  LogCapture log;
  auto run = migrate(*g);
  ASSERT_FALSE(run);

  EXPECT_THAT(rows(*g, "SELECT id, user_name FROM time_shifts ORDER BY id"), ElementsAre("1|Ana", "2|Gone"));
  EXPECT_FALSE(db::table_exists(*g, "time_shifts__new").value());
  EXPECT_THAT(rows(*g, "SELECT * FROM time_shifts__orphans"), IsEmpty());
  EXPECT_EQ(setting(*g, "db_schema_version"), "35");
  EXPECT_EQ(scalar_int(*g, "SELECT MAX(version) FROM schema_migrations"), 35);
  EXPECT_FALSE(db::table_exists(*g, "schedule_shifts").value()) << "no later migration ran";
  EXPECT_TRUE(has_line(log, "info|Migration v36 failed, rolling back: " + run.error().message));
}

}  // namespace
}  // namespace pos::test
