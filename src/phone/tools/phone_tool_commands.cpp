// The device tools' status and installation, and the devices connected to
// the scanner server. Status and installation block (file system, downloads,
// children) and answer from the blocking pool; installing needs a signed-in
// administrator.
#include "phone/tools/phone_tool_commands.hpp"

#include "commands/command_context.hpp"
#include "db/settings.hpp"
#include "phone/tools/tool_install.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kTaskError = "Task error: ";

Result<CommandAnswer> get_driver_status(CommandContext& ctx) {
  return ctx.answer_from_pool([] { return Result<CommandAnswer>(CommandAnswer::record(collect_phone_tools_status())); },
                              kTaskError);
}

template <auto Install>
Result<CommandAnswer> install_drivers(CommandContext& ctx, std::string_view setting) {
  TRY(ctx.require_admin());
  const auto stored = TRY(db::read_setting(ctx.db(), setting));
  auto sources = tool_sources_from_setting(stored);
  return ctx.answer_from_pool(
      [sources = std::move(sources)]() -> Result<CommandAnswer> {
        return CommandAnswer(json::Value(TRY(Install(sources))));
      },
      kTaskError);
}

Result<CommandAnswer> get_connected_devices(CommandContext& ctx) {
  json::Array names;
  for (auto& name : ctx.services().connected_devices->snapshot()) names.emplace_back(std::move(name));
  return CommandAnswer(json::Value(std::move(names)));
}

}  // namespace

void register_phone_tool_commands(commands::CommandTable& table) {
  table.add("get_driver_status", get_driver_status);
  table.add("install_idevice_drivers",
            [](CommandContext& ctx) { return install_drivers<install_idevice_tools>(ctx, kIdeviceSourcesSetting); });
  table.add("install_adb_drivers", [](CommandContext& ctx) { return install_drivers<install_adb>(ctx, kAdbSourcesSetting); });
  table.add("get_connected_devices", get_connected_devices);
}

}  // namespace pos::phone
