// The accessory checks: the AirPods scan and its cancel, the presence
// overview, and the two Lightning checks. They examine devices attached to
// the till, so each needs a signed-in user holding "accessory_check". The
// scans block on device tools and answer from the blocking pool.
#include <memory>

#include "commands/command_context.hpp"
#include "phone/security/airpods_presence.hpp"
#include "phone/security/airpods_scan.hpp"
#include "phone/security/lightning_scans.hpp"
#include "phone/security/phone_security_commands.hpp"
#include "phone/security/scan_registry.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kTaskError = "Task error: ";
constexpr std::string_view kPermission = "accessory_check";

Result<CommandAnswer> scan_airpods_command(CommandContext& ctx) {
  auto scan_id = TRY(ctx.arg<std::string>("scanId"));
  TRY(ctx.require_permission(kPermission));
  auto flag = TRY(register_airpods_scan(scan_id));
  // The registration travels with the task and frees the id when the scan
  // body ends, however it ends, and before the answer goes out; a task the
  // pool drops unstarted frees it too.
  auto registration = std::make_shared<ScanRegistration>(std::move(scan_id), std::move(flag));
  return ctx.answer_from_pool(
      [registration]() mutable -> Result<CommandAnswer> {
        const auto held = std::move(registration);
        return CommandAnswer::record(TRY(scan_airpods(held->flag(), DeviceInventory())));
      },
      kTaskError);
}

Result<CommandAnswer> cancel_airpods_scan_command(CommandContext& ctx) {
  const auto scan_id = TRY(ctx.arg<std::string>("scanId"));
  TRY(ctx.require_permission(kPermission));
  return CommandAnswer(json::Value(cancel_airpods_scan(scan_id)));
}

Result<CommandAnswer> detect_presence_command(CommandContext& ctx) {
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [] { return Result<CommandAnswer>(CommandAnswer::record(detect_airpods_presence(DeviceInventory()))); },
      kTaskError);
}

template <AccessoryCheckVerdict (*Check)(const std::optional<std::string>&)>
Result<CommandAnswer> lightning_command(CommandContext& ctx) {
  auto udid = TRY(ctx.arg<std::optional<std::string>>("udid"));
  TRY(ctx.require_permission(kPermission));
  return ctx.answer_from_pool(
      [udid = std::move(udid)] { return Result<CommandAnswer>(CommandAnswer::record(Check(udid))); }, kTaskError);
}

}  // namespace

void register_accessory_commands(commands::CommandTable& table) {
  table.add("accessory_scan_airpods", scan_airpods_command);
  table.add("accessory_cancel_airpods_scan", cancel_airpods_scan_command);
  table.add("accessory_detect_presence", detect_presence_command);
  table.add("accessory_scan_lightning_cable", lightning_command<run_lightning_cable_check>);
  table.add("accessory_scan_lightning_accessory", lightning_command<run_lightning_accessory_check>);
}

}  // namespace pos::phone
