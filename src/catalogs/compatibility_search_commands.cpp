// The five search commands: compatible parts for a phone model. The
// arguments are read before the guard, so a malformed call is refused
// without an audit row; the query and filters reach the search unchanged.
#include <optional>
#include <string>
#include <string_view>

#include "catalogs/compatibility_commands.hpp"
#include "catalogs/compatibility_search.hpp"
#include "commands/command_context.hpp"

namespace pos::catalogs {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

template <auto Search>
Result<CommandAnswer> search_command(CommandContext& ctx, std::string_view type_key) {
  const auto query = TRY(ctx.arg<std::string>("query"));
  const auto type = TRY(ctx.arg<std::optional<std::string>>(type_key));
  const auto brand = TRY(ctx.arg<std::optional<std::string>>("brand"));
  TRY(ctx.require_permission_or_phone_register(kCompatibilityReadKey));
  return CommandAnswer::record(TRY(Search(ctx.db(), query, type, brand)));
}

template <auto Search>
commands::CommandHandler search_handler(std::string_view type_key) {
  return [type_key](CommandContext& ctx) { return search_command<Search>(ctx, type_key); };
}

}  // namespace

void register_compatibility_search_commands(commands::CommandTable& table) {
  table.add("case_compatibility_search", search_handler<search_case_compatibility>("caseType"));
  table.add("battery_compatibility_search", search_handler<search_battery_compatibility>("partType"));
  table.add("display_compatibility_search", search_handler<search_display_compatibility>("partType"));
  table.add("charging_compatibility_search", search_handler<search_charging_compatibility>("partType"));
  table.add("screen_protector_compatibility_search",
            search_handler<search_screen_protector_compatibility>("lineId"));
}

}  // namespace pos::catalogs
