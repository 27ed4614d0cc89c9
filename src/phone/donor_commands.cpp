// Parts donors: intake, the waiting list and the return to the seller.
#include "phone/donor_commands.hpp"

#include <optional>
#include <string>

#include "commands/guards.hpp"
#include "phone/donor_store.hpp"

namespace pos::phone {

namespace {

using commands::CommandContext;
using commands::kPhoneRegisterKey;

Result<json::Value> phone_donor_create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<PhoneRegistrationInput>("input"));
  const auto user = TRY(ctx.require_permission(kPhoneRegisterKey));
  return json::Value(TRY(db_phone_donor_create(ctx.db(), input, user.name, ctx.now())));
}

Result<json::Value> phone_donor_list(CommandContext& ctx) {
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission(kPhoneRegisterKey));
  return db_phone_donor_list(ctx.db(), limit.value_or(100));
}

Result<json::Value> phone_donor_return(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  // Read for the page's sake; who returned it is the signed-in user.
  TRY(ctx.arg<std::optional<std::string>>("returnedBy"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kPhoneRegisterKey));
  TRY(db_phone_donor_return(ctx.db(), id, user.name, reason));
  return json::Value();
}

}  // namespace

void register_donor_commands(commands::CommandTable& table) {
  table.add("phone_donor_create", phone_donor_create);
  table.add("phone_donor_list", phone_donor_list);
  table.add("phone_donor_return", phone_donor_return);
}

}  // namespace pos::phone
