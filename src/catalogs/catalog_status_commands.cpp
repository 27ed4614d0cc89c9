// The five status commands: what each catalogue has installed.
#include "catalogs/catalog_status.hpp"
#include "catalogs/compatibility_commands.hpp"
#include "commands/command_context.hpp"

namespace pos::catalogs {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

template <auto Body>
Result<CommandAnswer> status_command(CommandContext& ctx) {
  TRY(ctx.require_permission_or_phone_register(kCompatibilityReadKey));
  return CommandAnswer::record(TRY(Body(ctx.db())));
}

}  // namespace

void register_catalog_status_commands(commands::CommandTable& table) {
  table.add("case_catalog_status", status_command<case_catalog_status_body>);
  table.add("battery_catalog_status", status_command<battery_catalog_status_body>);
  table.add("display_catalog_status", status_command<display_catalog_status_body>);
  table.add("charging_catalog_status", status_command<charging_catalog_status_body>);
  table.add("screen_protector_catalog_status", status_command<screen_protector_catalog_status_body>);
}

}  // namespace pos::catalogs
