#include "electronics/electronics_claim_commands.hpp"

#include "electronics/electronics_claim_store.hpp"

namespace pos::electronics {
namespace {

using commands::CommandContext;

constexpr std::string_view kPermission = "electronics_register";

Result<commands::CommandAnswer> add_warranty_claim(CommandContext& ctx) {
  const auto electronics_id = TRY(ctx.arg<std::int64_t>("electronicsId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto resolution = TRY(ctx.arg<std::string>("resolution"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_register_add_warranty_claim(
      ctx.db(),
      WarrantyClaimRequest{.electronics_id = electronics_id,
                           .reason = reason,
                           .resolution = resolution,
                           .status = status,
                           .expected_version = expected_version},
      user.id, user.name)));
}

Result<commands::CommandAnswer> list_warranty_claims(CommandContext& ctx) {
  const auto electronics_id = TRY(ctx.arg<std::int64_t>("electronicsId"));
  TRY(ctx.require_permission(kPermission));
  return commands::CommandAnswer(TRY(db_electronics_register_list_warranty_claims(ctx.db(), electronics_id)));
}

}  // namespace

void register_claim_commands(commands::CommandTable& table) {
  table.add("electronics_register_add_warranty_claim", add_warranty_claim);
  table.add("electronics_register_list_warranty_claims", list_warranty_claims);
}

}  // namespace pos::electronics
