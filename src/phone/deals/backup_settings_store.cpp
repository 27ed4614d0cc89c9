#include "phone/deals/backup_settings_store.hpp"

#include "base/log.hpp"
#include "db/settings.hpp"

namespace pos::phone {
namespace {

class DatabaseBackupSettings final : public BackupSettingsStore {
 public:
  explicit DatabaseBackupSettings(db::Database database) : database_(std::move(database)) {}

  std::optional<std::string> read_setting_quietly(std::string_view key) override {
    auto value = db::read_setting(database_, key);
    if (!value) {
      log::target("app_lib::backup")->warn("Backup setting {} could not be read: {}", key, value.error().message);
      return std::nullopt;
    }
    return std::move(*value);
  }

  void write_setting_quietly(std::string_view key, std::string_view value) override {
    auto written = db::write_setting(database_, key, value);
    if (!written)
      log::target("app_lib::backup")->warn("Backup setting {} could not be written: {}", key, written.error().message);
  }

 private:
  db::Database database_;
};

}  // namespace

std::shared_ptr<BackupSettingsStore> make_backup_settings_store(db::Database database) {
  return std::make_shared<DatabaseBackupSettings>(std::move(database));
}

}  // namespace pos::phone
