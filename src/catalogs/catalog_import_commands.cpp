// The five import commands: the user picks a package file in the file dialog
// and it is installed. The dialog and the file read block, so they run on
// the blocking pool; the database lock is taken only inside the import body,
// never while the dialog is open.
#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "catalogs/catalog_install.hpp"
#include "catalogs/catalog_package_file.hpp"
#include "catalogs/compatibility_commands.hpp"
#include "commands/command_context.hpp"
#include "platform/file_dialog.hpp"

namespace pos::catalogs {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kImportKey = "settings.manage";
constexpr std::string_view kDialogFilterName = "Brantel catalog";
constexpr std::string_view kPackageExtension = "json";
constexpr std::string_view kImportFailedPrefix = "Catalog import failed: ";

template <auto Import>
Result<CommandAnswer> import_command(CommandContext& ctx, std::string_view title) {
  TRY(ctx.require_permission(kImportKey));
  platform::FileDialogRequest request{std::string(title), std::string(kDialogFilterName),
                                      {std::string(kPackageExtension)}};
  return ctx.answer_from_pool(
      [db = ctx.db(), clock = ctx.services().clock, dialog = platform::current_file_dialog(),
       request = std::move(request)]() -> Result<CommandAnswer> {
        // No file chosen (cancelled, or no dialog could be shown) is no
        // import: null, and nothing changes.
        const auto path = dialog(request);
        if (!path) return CommandAnswer(json::Value());
        const std::string text = TRY(read_catalog_package_file(*path));
        const auto now = clock ? clock() : std::chrono::system_clock::now();
        return CommandAnswer::record(TRY(Import(db, text, now)));
      },
      kImportFailedPrefix);
}

template <auto Import>
commands::CommandHandler import_handler(std::string_view title) {
  return [title](CommandContext& ctx) { return import_command<Import>(ctx, title); };
}

}  // namespace

void register_catalog_import_commands(commands::CommandTable& table) {
  table.add("case_catalog_import", import_handler<import_case_catalog>("Import phone case compatibility catalog"));
  table.add("battery_catalog_import",
            import_handler<import_battery_catalog>("Import replacement battery compatibility catalog"));
  table.add("display_catalog_import", import_handler<import_display_catalog>("Import display compatibility catalog"));
  table.add("charging_catalog_import",
            import_handler<import_charging_catalog>("Import charging port / flex compatibility catalog"));
  table.add("screen_protector_catalog_import",
            import_handler<import_screen_protector_catalog>("Import screen protector catalog"));
}

}  // namespace pos::catalogs
