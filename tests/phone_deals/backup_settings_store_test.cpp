// The backup work's settings access never fails: a refused write is dropped
// (the old value stays) and an unreadable setting reads as absent.
#include <gtest/gtest.h>

#include "deal_money_test_support.hpp"
#include "phone/deals/backup_settings_store.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;

class BackupSettings : public DealMoneyTest {};

TEST_F(BackupSettings, ReadAndWriteQuietly) {
  auto store = make_backup_settings_store(*db_);
  EXPECT_EQ(store->read_setting_quietly("backup_last_success_ts"), std::nullopt);
  store->write_setting_quietly("backup_last_success_ts", "2026-03-01T09:00:00Z");
  store->write_setting_quietly("backup_last_success_ts", "2026-03-01T10:00:00Z");
  EXPECT_EQ(store->read_setting_quietly("backup_last_success_ts"), "2026-03-01T10:00:00Z");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM settings WHERE key='backup_last_success_ts'"), 1);

  // The store refuses the write: nothing reaches the caller, the old value stays.
  exec("CREATE TRIGGER refuse_backup_write BEFORE UPDATE ON settings WHEN NEW.key='backup_last_success_ts' "
       "BEGIN SELECT RAISE(ABORT, 'read-only'); END;"
       "CREATE TRIGGER refuse_backup_insert BEFORE INSERT ON settings WHEN NEW.key='backup_last_success_ts' "
       "BEGIN SELECT RAISE(ABORT, 'read-only'); END;");
  store->write_setting_quietly("backup_last_success_ts", "2026-03-02T10:00:00Z");
  EXPECT_EQ(store->read_setting_quietly("backup_last_success_ts"), "2026-03-01T10:00:00Z");

  // A settings table that cannot be read looks like an absent setting.
  exec("ALTER TABLE settings RENAME TO settings_away");
  EXPECT_EQ(store->read_setting_quietly("backup_last_success_ts"), std::nullopt);
  store->write_setting_quietly("backup_close_warning_snoozed_until", "x");
  exec("ALTER TABLE settings_away RENAME TO settings");
  EXPECT_EQ(store->read_setting_quietly("backup_close_warning_snoozed_until"), std::nullopt);
}

}  // namespace
}  // namespace pos::phone
