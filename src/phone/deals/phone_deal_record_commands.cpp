// The commands that make, read, list and end deals. Each reads its
// arguments (a missing or mistyped one is refused before the guard), runs
// its guard and hands the values unchanged to its body; the acting user is
// always the session's.
#include "phone/deals/phone_deal_command_guard.hpp"
#include "phone/deals/phone_deal_commands.hpp"
#include "phone/deals/phone_deal_list_store.hpp"
#include "phone/deals/phone_deal_record_bodies.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

using commands::CommandContext;

DealActorIds actor_of(const commands::SessionUser& user) { return {user.id, user.name}; }

Result<json::Value> deal_get(CommandContext& ctx) {
  const auto deal_id = TRY(ctx.arg<std::string>("dealId"));
  TRY(require_phone_register_access(ctx));
  const std::string_view trimmed = trim_unicode(deal_id);
  if (trimmed.empty()) return refuse("dealId is required");
  return db_phone_deal_get(ctx.db(), trimmed);
}

Result<DealPageRequest> deal_page_args(CommandContext& ctx) {
  DealPageRequest request;
  request.limit = TRY(ctx.arg<std::int64_t>("limit"));
  request.before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  request.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  request.as_of_updated_at = TRY(ctx.arg<std::optional<std::string>>("asOfUpdatedAt"));
  return request;
}

Result<json::Value> list_page(CommandContext& ctx) {
  const auto request = TRY(deal_page_args(ctx));
  TRY(require_deal_access(ctx));
  return db_phone_deal_list_page(ctx.db(), deal_clock(ctx), request);
}

Result<json::Value> list_due_page(CommandContext& ctx) {
  const auto request = TRY(deal_page_args(ctx));
  TRY(require_deal_access(ctx));
  return db_phone_deal_list_due_page(ctx.db(), deal_clock(ctx), request);
}

Result<json::Value> list_party_page(CommandContext& ctx) {
  const auto party_key = TRY(ctx.arg<std::string>("partyKey"));
  const auto request = TRY(deal_page_args(ctx));
  TRY(require_deal_access(ctx));
  // A padded key names the same party as the trimmed one it was made from.
  return db_phone_deal_list_party_page(ctx.db(), deal_clock(ctx), trim_unicode(party_key), request);
}

Result<json::Value> list_active_consignments_page(CommandContext& ctx) {
  ConsignmentPageRequest request;
  request.limit = TRY(ctx.arg<std::int64_t>("limit"));
  request.before_created_at = TRY(ctx.arg<std::optional<std::string>>("beforeCreatedAt"));
  request.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  TRY(require_deal_access(ctx));
  return db_phone_deal_list_active_consignments_page(ctx.db(), request);
}

Result<json::Value> link_line_phone(CommandContext& ctx) {
  LineLinkInput input;
  input.deal_id = TRY(ctx.arg<std::string>("dealId"));
  input.line_id = TRY(ctx.arg<std::string>("lineId"));
  input.phone_register_id = TRY(ctx.arg<std::int64_t>("phoneRegisterId"));
  input.product_barcode = TRY(ctx.arg<std::optional<std::string>>("productBarcode"));
  input.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_link_line_phone(ctx.db(), deal_clock(ctx), input, key, actor_of(user));
}

Result<json::Value> create(CommandContext& ctx) {
  const auto input = TRY(ctx.arg<json::Value>("input"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_create(ctx.db(), deal_clock(ctx), input, key, actor_of(user));
}

Result<json::Value> reverse(CommandContext& ctx) {
  const auto deal_id = TRY(ctx.arg<std::string>("dealId"));
  const auto reason = TRY(ctx.arg<std::string>("reason"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_reverse(ctx.db(), deal_clock(ctx), deal_id, reason, expected_version, key, actor_of(user));
}

Result<json::Value> cancel(CommandContext& ctx) {
  const auto deal_id = TRY(ctx.arg<std::string>("dealId"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_cancel(ctx.db(), deal_clock(ctx), deal_id, expected_version, key, actor_of(user));
}

Result<json::Value> archive(CommandContext& ctx) {
  const auto deal_id = TRY(ctx.arg<std::string>("dealId"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_archive(ctx.db(), deal_clock(ctx), deal_id, expected_version, key, actor_of(user));
}

}  // namespace

void register_phone_deal_record_commands(commands::CommandTable& table) {
  table.add("phone_deal_get", deal_get);
  table.add("phone_deal_list_page", list_page);
  table.add("phone_deal_list_due_page", list_due_page);
  table.add("phone_deal_list_party_page", list_party_page);
  table.add("phone_deal_list_active_consignments_page", list_active_consignments_page);
  table.add("phone_deal_link_line_phone", link_line_phone);
  table.add("phone_deal_create", create);
  table.add("phone_deal_reverse", reverse);
  table.add("phone_deal_cancel", cancel);
  table.add("phone_deal_archive", archive);
}

}  // namespace pos::phone
