// The sales export command.
#include <optional>
#include <string>
#include <utility>

#include "backup/export_path.hpp"
#include "sales/sales_commands.hpp"
#include "sales/sales_export.hpp"

namespace pos::sales {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

// A text that does not read as a day gives no bound; it is not an error.
std::optional<std::chrono::year_month_day> day_bound(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return parse_calendar_date(*text);
}

// The workbook, the memory-hard key derivation and the file write take a
// while: the work answers from the blocking pool.
Result<CommandAnswer> export_sales(CommandContext& ctx) {
  auto start_date = TRY(ctx.arg<std::optional<std::string>>("startDate"));
  auto end_date = TRY(ctx.arg<std::optional<std::string>>("endDate"));
  auto file_path = TRY(ctx.arg<std::string>("filePath"));
  auto passphrase = TRY(ctx.arg<std::string>("passphrase"));
  TRY(ctx.require_permission("sales"));
  TRY(ctx.require_permission("sales.export"));
  TRY(ctx.require_permission("sales.view_all"));
  ExportDays days{day_bound(start_date), day_bound(end_date)};
  return ctx.answer_from_pool(
      [db = ctx.db(), days, file_path = std::move(file_path), passphrase = std::move(passphrase)]() mutable -> Result<CommandAnswer> {
        const auto path = TRY(export_sales_file(db, backup::system_known_folders(), days, file_path, passphrase));
        return CommandAnswer(json::Value(backup::export_path_text(path)));
      },
      "Failed to export sales: ");
}

}  // namespace

void register_export_commands(commands::CommandTable& table) { table.add("export_sales", export_sales); }

}  // namespace pos::sales
