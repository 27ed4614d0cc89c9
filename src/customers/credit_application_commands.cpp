// Consumer credit applications: staff enter, list and read them; an
// administrator decides them. Who entered or decided one is the signed-in
// user, whatever the record carries.
#include <optional>
#include <string>

#include "customers/credit_application_store.hpp"
#include "customers/customer_commands.hpp"

namespace pos::customers {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

Result<CommandAnswer> credit_application_create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<CreditApplicationInput>("input"));
  const auto user = TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_credit_application_create(ctx.db(), input, user.id)));
}

Result<CommandAnswer> credit_application_list(CommandContext& ctx) {
  const auto filter = TRY(ctx.arg<std::optional<std::string>>("decisionFilter"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_credit_application_list(ctx.db(), filter)));
}

Result<CommandAnswer> credit_application_get(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.require_session());
  return CommandAnswer::record(TRY(db_credit_application_get(ctx.db(), id)));
}

Result<CommandAnswer> credit_application_decide(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto decision = TRY(ctx.arg<CreditDecisionInput>("decision"));
  const auto user = TRY(ctx.require_admin());
  return CommandAnswer::record(TRY(db_credit_application_decide(ctx.db(), id, decision, user.id, ctx.now())));
}

}  // namespace

void register_credit_application_commands(commands::CommandTable& table) {
  table.add("credit_application_create", credit_application_create);
  table.add("credit_application_list", credit_application_list);
  table.add("credit_application_get", credit_application_get);
  table.add("credit_application_decide", credit_application_decide);
}

}  // namespace pos::customers
