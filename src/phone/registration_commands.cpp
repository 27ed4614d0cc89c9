// Registering handsets, editing and deleting registrations, their possession
// events and lifecycle, and their device status.
#include <cctype>

#include "db/value_helpers.hpp"
#include "phone/device_status.hpp"
#include "phone/phone_commands.hpp"
#include "phone/phone_registration_input.hpp"
#include "phone/registered_phone_pdf.hpp"
#include "phone/registration_create.hpp"
#include "phone/registration_lifecycle.hpp"
#include "phone/registration_store.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kRegisterKey = "phone_register";

json::Value batch_answer(const BatchRegistrationResult& result) {
  json::Array errors;
  for (const auto& [position, message] : result.errors) errors.push_back(json::Value::array({position, message}));
  return json::Value::object({{"inserted", result.inserted}, {"errors", json::Value(std::move(errors))}});
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (auto& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

Result<CommandAnswer> create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<PhoneRegistrationInput>("input"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  const auto id = TRY(db_phone_register_create(ctx.db(), input, RegistrationContext{user.name, ctx.now()}));
  send_registered_phone_pdf(ctx.db(), id);
  return CommandAnswer(json::Value(id));
}

Result<CommandAnswer> batch_create(CommandContext& ctx) {
  const auto inputs = TRY(ctx.arg<std::vector<PhoneRegistrationInput>>("inputs"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  const auto result = TRY(db_phone_register_batch_create(ctx.db(), inputs, RegistrationContext{user.name, ctx.now()}));
  return CommandAnswer(batch_answer(result));
}

Result<CommandAnswer> update(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto input = TRY(ctx.arg<PhoneRegistrationInput>("input"));
  TRY(ctx.require_permission(kRegisterKey));
  TRY(db_phone_register_update(ctx.db(), id, input));
  return CommandAnswer(json::Value());
}

// The page's `deletedBy` is read but the deleting user is the signed-in one.
Result<CommandAnswer> remove(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  TRY(ctx.arg<std::optional<std::string>>("deletedBy"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("deletedReason"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  TRY(db_phone_register_delete(ctx.db(), id, user.name, reason));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> apply_transition(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto transition = TRY(ctx.arg<std::string>("transition"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  TRY(apply_phone_registration_transition(ctx.db(), id, transition, reason, user.name));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> mark_returned(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  TRY(apply_phone_registration_transition(ctx.db(), id, "returned", reason, user.name));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> write_off(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  TRY(db_phone_register_write_off(ctx.db(), id, reason, user.name));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> set_status(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  const auto status = TRY(ctx.arg<std::string>("status"));
  const auto reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  TRY(db_phone_register_set_status(ctx.db(), id, ascii_lower(db::trim_unicode(status)), reason, user.name));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> reacquire(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::int64_t>("id"));
  Reacquisition r;
  r.purchase_price = TRY(ctx.arg<std::optional<double>>("purchasePrice"));
  r.seller_name = TRY(ctx.arg<std::optional<std::string>>("sellerName"));
  r.seller_phone = TRY(ctx.arg<std::optional<std::string>>("sellerPhone"));
  r.seller_cin = TRY(ctx.arg<std::optional<std::string>>("sellerCin"));
  r.reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  const auto user = TRY(ctx.require_permission(kRegisterKey));
  return CommandAnswer(json::Value(TRY(db_phone_register_reacquire(ctx.db(), id, r, user.name))));
}

Result<CommandAnswer> reconcile_possession(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::optional<std::int64_t>>("id"));
  TRY(ctx.require_permission(kRegisterKey));
  return CommandAnswer(json::Value(TRY(db_phone_register_reconcile_possession(ctx.db(), id))));
}

}  // namespace

void register_registration_commands(commands::CommandTable& table) {
  table.add("phone_register_create", create);
  table.add("phone_register_batch_create", batch_create);
  table.add("phone_register_update", update);
  table.add("phone_register_delete", remove);
  table.add("phone_register_apply_transition", apply_transition);
  table.add("phone_register_mark_returned", mark_returned);
  table.add("phone_register_write_off", write_off);
  table.add("phone_register_set_status", set_status);
  table.add("phone_register_reacquire", reacquire);
  table.add("phone_register_reconcile_possession", reconcile_possession);
}

}  // namespace pos::phone
