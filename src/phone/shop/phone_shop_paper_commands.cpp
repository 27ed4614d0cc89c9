// The customer-facing papers of the phone shop: purchase contracts, intake
// records, the sealed personal-data files, the purge of a person's data and
// the state of the one-time import of older records. Arguments are read
// before the guard; record refusals answer "Invalid parameter name: …", the
// file store and the purge their plain texts.
#include <optional>
#include <string>

#include "phone/phone_shop_schema.hpp"
#include "phone/shop/phone_shop_blob_store.hpp"
#include "phone/shop/phone_shop_command_args.hpp"
#include "phone/shop/phone_shop_commands.hpp"
#include "phone/shop/phone_shop_contract_store.hpp"
#include "phone/shop/phone_shop_intake_store.hpp"
#include "phone/shop/phone_shop_purge.hpp"

namespace pos::phone {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kContractsKey = "phone_shop.contracts";
constexpr std::string_view kPhoneRegister = "phone_register";

// ---- Contracts ----------------------------------------------------------------

Result<CommandAnswer> contract_save(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto user = TRY(ctx.require_permission_or_phone_register(kContractsKey));
  return CommandAnswer(TRY(db_phone_shop_contract_save(ctx.db(), shop_clock(ctx), shop_user(user), record)));
}

Result<CommandAnswer> contract_void(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("contractId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto expected = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(
      TRY(db_phone_shop_contract_void(ctx.db(), shop_clock(ctx), shop_user(user), id, reason, expected)));
}

Result<CommandAnswer> contract_archive(CommandContext& ctx) {
  const auto id = TRY(ctx.arg<std::string>("contractId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto expected = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(
      TRY(db_phone_shop_contract_archive(ctx.db(), shop_clock(ctx), shop_user(user), id, reason, expected)));
}

Result<CommandAnswer> contract_get_latest(CommandContext& ctx) {
  const auto phone = TRY(ctx.arg<std::int64_t>("phoneRegisterId"));
  TRY(ctx.require_permission_or_phone_register(kContractsKey));
  return CommandAnswer(TRY(db_phone_shop_contract_get_latest(ctx.db(), phone)));
}

Result<CommandAnswer> contracts_list_by_phone(CommandContext& ctx) {
  const auto phone = TRY(ctx.arg<std::int64_t>("phoneRegisterId"));
  TRY(ctx.require_permission_or_phone_register(kContractsKey));
  return CommandAnswer(TRY(db_phone_shop_contracts_list_by_phone(ctx.db(), phone)));
}

Result<CommandAnswer> contracts_list_page(CommandContext& ctx) {
  const auto page = TRY(read_page_request(ctx));
  TRY(ctx.require_permission_or_phone_register(kContractsKey));
  return CommandAnswer(TRY(db_phone_shop_contracts_list_page(ctx.db(), page)));
}

// ---- Intakes ------------------------------------------------------------------

Result<CommandAnswer> intake_get(CommandContext& ctx) {
  const auto phone = TRY(ctx.arg<std::int64_t>("phoneRegisterId"));
  TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(TRY(db_phone_shop_intake_get(ctx.db(), phone)));
}

Result<CommandAnswer> intake_upsert(CommandContext& ctx) {
  const auto record = TRY(ctx.arg<json::Value>("record"));
  const auto expected = TRY(ctx.arg<std::optional<std::int64_t>>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(TRY(db_phone_shop_intake_upsert(ctx.db(), shop_clock(ctx), shop_user(user), record, expected)));
}

Result<CommandAnswer> intake_delete(CommandContext& ctx) {
  const auto phone = TRY(ctx.arg<std::int64_t>("phoneRegisterId"));
  const auto expected = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(ctx.require_permission(kPhoneRegister));
  TRY(db_phone_shop_intake_delete(ctx.db(), shop_clock(ctx), shop_user(user), phone, expected));
  return CommandAnswer(json::Value());
}

Result<CommandAnswer> intake_list_page(CommandContext& ctx) {
  const auto page = TRY(read_page_request(ctx));
  TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(TRY(db_phone_shop_intake_list_page(ctx.db(), page)));
}

// ---- Sealed personal-data files -----------------------------------------------

Result<CommandAnswer> save_blob(CommandContext& ctx) {
  BlobSaveRequest request;
  request.kind = TRY(ctx.arg<std::string>("kind"));
  request.base64_data = TRY(ctx.arg<std::string>("base64Data"));
  request.extension = TRY(ctx.arg<std::optional<std::string>>("extension"));
  const auto user = TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(json::Value(
      TRY(save_phone_shop_blob(ctx.db(), ctx.services().data_dir, shop_clock(ctx), shop_user(user), request))));
}

Result<CommandAnswer> load_blob(CommandContext& ctx) {
  const auto path = TRY(ctx.arg<std::string>("path"));
  TRY(ctx.require_permission(kPhoneRegister));
  return CommandAnswer(json::Value(TRY(load_phone_shop_blob_base64(ctx.db(), ctx.services().data_dir, path))));
}

Result<CommandAnswer> delete_blob(CommandContext& ctx) {
  const auto path = TRY(ctx.arg<std::string>("path"));
  TRY(ctx.require_permission(kPhoneRegister));
  TRY(delete_phone_shop_blob(ctx.db(), ctx.services().data_dir, path));
  return CommandAnswer(json::Value());
}

// ---- Purge and import state ---------------------------------------------------

Result<CommandAnswer> purge_subject(CommandContext& ctx) {
  PurgeRequest request;
  request.subject_kind = TRY(ctx.arg<std::string>("subjectKind"));
  request.subject_identifier = TRY(ctx.arg<std::string>("subjectIdentifier"));
  request.reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  // "operator" is still accepted from older windows; the purge records the
  // signed-in administrator instead of a text the caller chose.
  TRY(ctx.arg<std::optional<std::string>>("operator"));
  const auto user = TRY(ctx.require_admin());
  return CommandAnswer(
      json::Value(TRY(db_phoneshop_purge_subject(ctx.db(), shop_clock(ctx), shop_user(user), request))));
}

Result<CommandAnswer> migration_status(CommandContext& ctx) {
  TRY(ctx.require_permission(kPhoneRegister));
  auto guard = TRY(ctx.db().conn());
  return CommandAnswer(TRY(read_phone_shop_migration_state(*guard)));
}

}  // namespace

void register_phone_shop_paper_commands(commands::CommandTable& table) {
  table.add("phone_shop_contract_save", contract_save);
  table.add("phone_shop_contract_void", contract_void);
  table.add("phone_shop_contract_archive", contract_archive);
  table.add("phone_shop_contract_get_latest", contract_get_latest);
  table.add("phone_shop_contracts_list_by_phone", contracts_list_by_phone);
  table.add("phone_shop_contracts_list_page", contracts_list_page);
  table.add("phone_shop_intake_get", intake_get);
  table.add("phone_shop_intake_upsert", intake_upsert);
  table.add("phone_shop_intake_delete", intake_delete);
  table.add("phone_shop_intake_list_page", intake_list_page);
  table.add("phoneshop_save_blob", save_blob);
  table.add("phoneshop_load_blob", load_blob);
  table.add("phoneshop_delete_blob", delete_blob);
  table.add("phoneshop_purge_subject", purge_subject);
  table.add("phone_shop_migration_status", migration_status);
}

}  // namespace pos::phone
