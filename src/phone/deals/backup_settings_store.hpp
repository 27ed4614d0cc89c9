// The settings access of the backup work: the time of the last successful
// backup, the snooze of the closing warning and similar bookkeeping. Trouble
// with the settings store must never interrupt a backup, so nothing here
// fails: a read that goes wrong looks like an absent setting and a write that
// goes wrong is dropped. Both are logged as warnings so they are not lost.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"

namespace pos::phone {

class BackupSettingsStore {
 public:
  virtual ~BackupSettingsStore() = default;
  // The setting's text; none when the key is absent or the read failed.
  virtual std::optional<std::string> read_setting_quietly(std::string_view key) = 0;
  // Stores the value under the key, replacing an older one; a failure is dropped.
  virtual void write_setting_quietly(std::string_view key, std::string_view value) = 0;
};

// Over the shared database handle: one short use of the connection lock per call.
std::shared_ptr<BackupSettingsStore> make_backup_settings_store(db::Database database);

}  // namespace pos::phone
