// The commands that settle deals: payments and cheques, holdbacks,
// consignments, party credit limits, and the follow-up of the one-time
// import of older deal records. Each reads its arguments, runs its guard and
// hands the values to its body; the acting user is always the session's.
#include "base/time_text.hpp"
#include "phone/deals/deal_cheque_operations.hpp"
#include "phone/deals/deal_consignment_lookup.hpp"
#include "phone/deals/deal_consignment_operations.hpp"
#include "phone/deals/deal_holdback_operations.hpp"
#include "phone/deals/deal_party_limit_store.hpp"
#include "phone/deals/deal_payment_operations.hpp"
#include "phone/deals/deal_quarantine_store.hpp"
#include "phone/deals/phone_deal_command_guard.hpp"
#include "phone/deals/phone_deal_commands.hpp"

namespace pos::phone {
namespace {

using commands::CommandContext;

// Lifting a party's ceiling lets more money be owed either way: the same key
// as adjusting a customer's credit.
constexpr std::string_view kCreditAdjustKey = "customer_credit.adjust";

Result<json::Value> record_payment(CommandContext& ctx) {
  DealPaymentInput input;
  input.deal_id = TRY(ctx.arg<std::string>("dealId"));
  input.settlement_id = TRY(ctx.arg<std::string>("settlementId"));
  input.amount_cents = TRY(ctx.arg<std::int64_t>("amountCents"));
  input.slice_index = TRY(ctx.arg<std::optional<std::int64_t>>("sliceIndex"));
  input.note = TRY(ctx.arg<std::optional<std::string>>("note"));
  input.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  input.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_record_payment(ctx.db(), deal_clock(ctx), std::move(input), user.id, user.name);
}

Result<json::Value> set_cheque_status(CommandContext& ctx) {
  ChequeStatusChange change;
  change.deal_id = TRY(ctx.arg<std::string>("dealId"));
  change.settlement_id = TRY(ctx.arg<std::string>("settlementId"));
  change.status = TRY(ctx.arg<std::string>("status"));
  change.reason = TRY(ctx.arg<std::optional<std::string>>("reason"));
  change.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  change.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_set_cheque_status(ctx.db(), deal_clock(ctx), std::move(change), user.id, user.name);
}

Result<json::Value> party_limit_get(CommandContext& ctx) {
  const auto party_key = TRY(ctx.arg<std::string>("partyKey"));
  TRY(require_deal_access(ctx));
  return db_phone_party_credit_limit_get(ctx.db(), party_key);
}

Result<json::Value> party_limit_set(CommandContext& ctx) {
  PartyLimitChange change;
  change.party_key = TRY(ctx.arg<std::string>("partyKey"));
  change.max_we_owe_cents = TRY(ctx.arg<std::int64_t>("maxWeOweCents"));
  change.max_they_owe_cents = TRY(ctx.arg<std::int64_t>("maxTheyOweCents"));
  change.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  change.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  TRY(require_deal_access(ctx));
  const auto user = TRY(ctx.require_permission(kCreditAdjustKey));
  return db_phone_party_credit_limit_set(ctx.db(), deal_clock(ctx), std::move(change), user.id, user.name);
}

Result<json::Value> party_limit_list_page(CommandContext& ctx) {
  PartyLimitPageRequest request;
  request.limit = TRY(ctx.arg<std::int64_t>("limit"));
  request.before_updated_at = TRY(ctx.arg<std::optional<std::string>>("beforeUpdatedAt"));
  request.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  request.as_of_updated_at = TRY(ctx.arg<std::optional<std::string>>("asOfUpdatedAt"));
  TRY(require_deal_access(ctx));
  return db_phone_party_credit_limit_list_page(ctx.db(), request, rfc3339_utc(ctx.now()));
}

Result<json::Value> release_holdback(CommandContext& ctx) {
  HoldbackRelease release;
  release.deal_id = TRY(ctx.arg<std::string>("dealId"));
  release.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  release.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_release_holdback(ctx.db(), deal_clock(ctx), std::move(release), user.id, user.name);
}

Result<json::Value> forfeit_holdback(CommandContext& ctx) {
  HoldbackForfeit forfeit;
  forfeit.deal_id = TRY(ctx.arg<std::string>("dealId"));
  forfeit.reason = TRY(ctx.arg<std::string>("reason"));
  forfeit.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  forfeit.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_forfeit_holdback(ctx.db(), deal_clock(ctx), std::move(forfeit), user.id, user.name);
}

Result<json::Value> mark_consignment_sold(CommandContext& ctx) {
  ConsignmentSale sale;
  sale.deal_id = TRY(ctx.arg<std::string>("dealId"));
  sale.sale_price_cents = TRY(ctx.arg<std::int64_t>("salePriceCents"));
  sale.sale_id = TRY(ctx.arg<std::optional<std::int64_t>>("saleId"));
  sale.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  sale.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_mark_consignment_sold(ctx.db(), deal_clock(ctx), std::move(sale), user.id, user.name);
}

Result<json::Value> complete_consignment_payout(CommandContext& ctx) {
  ConsignmentPayout payout;
  payout.deal_id = TRY(ctx.arg<std::string>("dealId"));
  payout.amount_cents = TRY(ctx.arg<std::int64_t>("amountCents"));
  payout.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  payout.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_complete_consignment_payout(ctx.db(), deal_clock(ctx), std::move(payout), user.id,
                                                   user.name);
}

Result<json::Value> return_consignment(CommandContext& ctx) {
  ConsignmentReturn returned;
  returned.deal_id = TRY(ctx.arg<std::string>("dealId"));
  returned.revoked = TRY(ctx.arg<bool>("revoked"));
  returned.expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  returned.idempotency_key = TRY(ctx.arg<std::string>("idempotencyKey"));
  const auto user = TRY(require_deal_access(ctx));
  return db_phone_deal_return_consignment(ctx.db(), deal_clock(ctx), std::move(returned), user.id, user.name);
}

Result<json::Value> lookup_consignment_for_phone(CommandContext& ctx) {
  const auto phone_register_id = TRY(ctx.arg<std::int64_t>("phoneRegisterId"));
  TRY(require_phone_register_access(ctx));
  return db_phone_deal_lookup_consignment_for_phone(ctx.db(), phone_register_id);
}

Result<json::Value> migration_status(CommandContext& ctx) {
  TRY(require_deal_access(ctx));
  return db_phone_deal_migration_status(ctx.db());
}

Result<json::Value> quarantine_list_page(CommandContext& ctx) {
  QuarantinePageRequest request;
  request.limit = TRY(ctx.arg<std::int64_t>("limit"));
  request.before_created_at = TRY(ctx.arg<std::optional<std::string>>("beforeCreatedAt"));
  request.before_id = TRY(ctx.arg<std::optional<std::string>>("beforeId"));
  request.include_resolved = TRY(ctx.arg<std::optional<bool>>("includeResolved")).value_or(false);
  TRY(require_phone_register_access(ctx));
  return db_phone_deal_migration_quarantine_list_page(ctx.db(), request);
}

Result<json::Value> quarantine_retry(CommandContext& ctx) {
  const auto quarantine_id = TRY(ctx.arg<std::string>("quarantineId"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto corrected = TRY(ctx.arg<std::optional<std::string>>("correctedRawJson"));
  const auto user = TRY(require_phone_register_access(ctx));
  return db_phone_deal_migration_quarantine_retry(ctx.db(), quarantine_id, expected_version, corrected, user.id,
                                                  user.name, deal_clock(ctx));
}

Result<json::Value> quarantine_dismiss(CommandContext& ctx) {
  const auto quarantine_id = TRY(ctx.arg<std::string>("quarantineId"));
  const auto expected_version = TRY(ctx.arg<std::int64_t>("expectedVersion"));
  const auto user = TRY(require_phone_register_access(ctx));
  return db_phone_deal_migration_quarantine_dismiss(ctx.db(), quarantine_id, expected_version, user.id, user.name,
                                                    deal_clock(ctx));
}

}  // namespace

void register_phone_deal_settlement_commands(commands::CommandTable& table) {
  table.add("phone_deal_record_payment", record_payment);
  table.add("phone_deal_set_cheque_status", set_cheque_status);
  table.add("phone_party_credit_limit_get", party_limit_get);
  table.add("phone_party_credit_limit_set", party_limit_set);
  table.add("phone_party_credit_limit_list_page", party_limit_list_page);
  table.add("phone_deal_release_holdback", release_holdback);
  table.add("phone_deal_forfeit_holdback", forfeit_holdback);
  table.add("phone_deal_mark_consignment_sold", mark_consignment_sold);
  table.add("phone_deal_complete_consignment_payout", complete_consignment_payout);
  table.add("phone_deal_return_consignment", return_consignment);
  table.add("phone_deal_lookup_consignment_for_phone", lookup_consignment_for_phone);
  table.add("phone_deal_migration_status", migration_status);
  table.add("phone_deal_migration_quarantine_list_page", quarantine_list_page);
  table.add("phone_deal_migration_quarantine_retry", quarantine_retry);
  table.add("phone_deal_migration_quarantine_dismiss", quarantine_dismiss);
}

}  // namespace pos::phone
