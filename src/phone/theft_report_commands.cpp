// Filing, listing, resolving and checking theft and loss reports. Filing and
// resolving need "phone_register"; the reads any signed-in user, since the
// till checks an IMEI before it takes a handset in.
#include <optional>
#include <string>

#include "phone/registration_lookup_commands.hpp"
#include "phone/theft_report_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> theft_report_add(CommandContext& ctx) {
  const auto report = TRY(ctx.arg<PhoneTheftReport>("report"));
  const auto user = TRY(ctx.require_permission("phone_register"));
  return CommandAnswer(json::Value(TRY(db_theft_report_add(ctx.db(), report, user.id))));
}

Result<CommandAnswer> theft_report_list(CommandContext& ctx) {
  const auto filter = TRY(ctx.arg<std::optional<std::string>>("statusFilter"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_theft_report_list(ctx.db(), filter)));
}

Result<CommandAnswer> theft_report_resolve(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto notes = TRY(ctx.arg<std::optional<std::string>>("resolutionNotes"));
  TRY(ctx.require_permission("phone_register"));
  TRY(db_theft_report_resolve(ctx.db(), id, notes));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> theft_report_check_imei(CommandContext& ctx) {
  const auto imei = TRY(ctx.arg<std::string>("imei"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_theft_report_check_imei(ctx.db(), imei)));
}

}  // namespace

void register_theft_report_commands(commands::CommandTable& table) {
  table.add("theft_report_add", theft_report_add);
  table.add("theft_report_list", theft_report_list);
  table.add("theft_report_resolve", theft_report_resolve);
  table.add("theft_report_check_imei", theft_report_check_imei);
}

}  // namespace pos::phone
