// Teardowns of donor handsets, and (through the donor group) the donors
// that wait for them.
#include <optional>
#include <string>

#include "commands/guards.hpp"
#include "phone/donor_commands.hpp"
#include "phone/phone_commands.hpp"
#include "phone/teardown_store.hpp"

namespace pos::phone {

namespace {

using commands::CommandContext;

// Written with an underscore, unlike the catalogue's "inventory.manage".
constexpr std::string_view kInventoryManageKey = "inventory_manage";

Result<json::Value> phone_teardown_create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<PhoneTeardownInput>("input"));
  const auto user = TRY(ctx.require_permission(kInventoryManageKey));
  return json::Value(TRY(db_phone_teardown_create(ctx.db(), input, TeardownActor{user.name, ctx.now()})));
}

Result<json::Value> phone_teardown_list(CommandContext& ctx) {
  const auto include_reversed = TRY(ctx.arg<std::optional<bool>>("includeReversed"));
  const auto limit = TRY(ctx.arg<std::optional<std::int64_t>>("limit"));
  TRY(ctx.require_permission(commands::kPhoneRegisterKey));
  return db_phone_teardown_list(ctx.db(), include_reversed.value_or(false), limit.value_or(100));
}

Result<json::Value> phone_teardown_reverse(CommandContext& ctx) {
  const auto teardown_id = TRY(ctx.arg<std::int64_t>("teardownId"));
  // The page names an operator; the reversal is recorded under the
  // signed-in user.
  TRY(ctx.arg<std::string>("operator"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto user = TRY(ctx.require_permission(kInventoryManageKey));
  TRY(db_phone_teardown_reverse(ctx.db(), teardown_id, reason, TeardownActor{user.name, ctx.now()}));
  return json::Value();
}

Result<json::Value> phone_teardown_next_number(CommandContext& ctx) {
  return json::Value(TRY(db_phone_teardown_next_number(ctx.db())));
}

}  // namespace

void register_teardown_commands(commands::CommandTable& table) {
  table.add("phone_teardown_create", phone_teardown_create);
  table.add("phone_teardown_list", phone_teardown_list);
  table.add("phone_teardown_reverse", phone_teardown_reverse);
  table.add("phone_teardown_next_number", phone_teardown_next_number);
  register_donor_commands(table);
}

}  // namespace pos::phone
