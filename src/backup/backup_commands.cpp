#include "backup/backup_commands.hpp"

#include <string>
#include <utility>

#include "backup/database_export.hpp"
#include "backup/export_path.hpp"

namespace pos::backup {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// Reading, enciphering (a memory-hard key derivation) and writing take a
// while: the work answers from the blocking pool.
Result<CommandAnswer> export_database_command(CommandContext& ctx) {
  auto file_path = TRY(ctx.arg<std::string>("filePath"));
  auto passphrase = TRY(ctx.arg<std::string>("passphrase"));
  TRY(ctx.require_admin());
  return ctx.answer_from_pool(
      [db = ctx.db(), file_path = std::move(file_path), passphrase = std::move(passphrase)]() -> Result<CommandAnswer> {
        const auto path = TRY(export_database(db, system_known_folders(), file_path, passphrase));
        return CommandAnswer(json::Value(export_path_text(path)));
      },
      kExportDatabaseFailedPrefix);
}

}  // namespace

void register_backup_commands(commands::CommandTable& table) { table.add("export_database", export_database_command); }

}  // namespace pos::backup
