// Pharmacist profiles, their PINs, and what the checkout asks about them.
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "pharmacy/pharmacist_dispense_candidates.hpp"
#include "pharmacy/pharmacist_pin_check.hpp"
#include "pharmacy/pharmacist_registry.hpp"
#include "pharmacy/pharmacist_store.hpp"
#include "pharmacy/pharmacy_commands.hpp"

namespace pos::pharmacy {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kViewKey = "pharmacy.pharmacists.view";
constexpr std::string_view kManageKey = "pharmacy.pharmacists.manage";

Result<CommandAnswer> upsert_pharmacist(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<Pharmacist>("pharmacist"));
  const auto actor = TRY(ctx.require_permission(kManageKey));
  return CommandAnswer(json::Value(TRY(db_upsert_pharmacist(ctx.db(), record, actor.name, ctx.now()))));
}

Result<CommandAnswer> list_pharmacists(CommandContext& ctx) {
  const auto include_inactive = TRY(ctx.arg<std::optional<bool>>("includeInactive"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::json_text(json::to_text(TRY(db_list_pharmacists(ctx.db(), include_inactive.value_or(false)))));
}

Result<CommandAnswer> get_pharmacist_by_license(CommandContext& ctx) {
  const auto licence = TRY(ctx.arg<std::string>("licenseNumber"));
  TRY(ctx.require_permission(kViewKey));
  return CommandAnswer::json_text(json::to_text(TRY(db_get_pharmacist_by_license(ctx.db(), licence))));
}

Result<CommandAnswer> remove_pharmacist_profile(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto actor = TRY(ctx.require_permission(kManageKey));
  return CommandAnswer(json::Value(TRY(db_remove_pharmacist_profile(ctx.db(), id, actor.name, ctx.now()))));
}

// The verification serves the signed-in user who typed it, at the till.
Result<CommandAnswer> verify_pharmacist_pin(CommandContext& ctx) {
  const auto licence = TRY(ctx.arg<std::string>("licenseNumber"));
  const auto pin = TRY(ctx.arg<std::string>("pin"));
  const auto user = TRY(ctx.require_permission("checkout"));
  return CommandAnswer::record(
      TRY(check_pharmacist_pin(ctx.db(), licence, pin, PinVerifier::window(user.id), ctx.now())));
}

Result<CommandAnswer> session_pharmacist_for_checkout(CommandContext& ctx) {
  const auto user = TRY(ctx.require_permission("checkout"));
  return CommandAnswer::json_text(json::to_text(TRY(db_session_pharmacist_for_checkout(ctx.db(), user.id))));
}

Result<CommandAnswer> pharmacist_checkout_status_command(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("pharmacistId"));
  TRY(ctx.require_permission("checkout"));
  return CommandAnswer(json::Value(TRY(pharmacist_checkout_status(ctx.db(), id))));
}

Result<CommandAnswer> list_dispense_candidates(CommandContext& ctx) {
  const auto barcode = TRY(ctx.arg<std::string>("productBarcode"));
  const auto patient_id = TRY(ctx.arg<std::optional<std::int64_t>>("patientId"));
  const auto rx_number = TRY(ctx.arg<std::optional<std::string>>("rxNumber"));
  TRY(ctx.require_permission("checkout"));
  return CommandAnswer::json_text(
      json::to_text(TRY(db_list_dispense_candidates(ctx.db(), barcode, patient_id, rx_number))));
}

}  // namespace

void register_pharmacist_commands(commands::CommandTable& table) {
  table.add("upsert_pharmacist", upsert_pharmacist);
  table.add("list_pharmacists", list_pharmacists);
  table.add("get_pharmacist_by_license", get_pharmacist_by_license);
  table.add("remove_pharmacist_profile", remove_pharmacist_profile);
  table.add("verify_pharmacist_pin", verify_pharmacist_pin);
  table.add("session_pharmacist_for_checkout", session_pharmacist_for_checkout);
  table.add("pharmacist_checkout_status", pharmacist_checkout_status_command);
  table.add("list_dispense_candidates", list_dispense_candidates);
}

}  // namespace pos::pharmacy
