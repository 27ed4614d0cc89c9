#include "phone/deals/phone_deal_record_bodies.hpp"

#include "phone/deals/phone_deal_create.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_lifecycle.hpp"
#include "phone/deals/phone_deal_operation.hpp"

namespace pos::phone {
namespace {

json::Value deal_version_request(std::string_view deal_id, std::int64_t expected_version) {
  return json::Value::object({{"deal_id", deal_id}, {"expected_version", expected_version}});
}

}  // namespace

Result<json::Value> db_phone_deal_get(const db::Database& db, std::string_view deal_id) {
  auto guard = TRY(db.conn());
  auto deal = TRY(read_phone_deal(*guard, deal_id));
  if (!deal) return json::Value();
  return json::to_value(*deal);
}

Result<json::Value> db_phone_deal_create(db::Database& db, const DealClock& clock, const json::Value& input,
                                         std::string_view idempotency_key, DealActorIds actor) {
  const DealCommand command{kDealCreateCommand, idempotency_key, input, std::nullopt, actor.user_id, actor.name};
  return run_idempotent_deal_command(db, clock, command, [&](DealWork& work) -> Result<json::Value> {
    // The deal row keeps the key as the runner stored it: trimmed.
    return create_phone_deal(work, input, TRY(require_idempotency_key(idempotency_key)));
  });
}

Result<json::Value> db_phone_deal_reverse(db::Database& db, const DealClock& clock, std::string_view deal_id,
                                          std::string_view reason, std::int64_t expected_version,
                                          std::string_view idempotency_key, DealActorIds actor) {
  json::Value request = json::Value::object(
      {{"deal_id", deal_id}, {"reason", reason}, {"expected_version", expected_version}});
  const DealCommand command{"phone_deal.reverse", idempotency_key, std::move(request), std::string(deal_id),
                            actor.user_id, actor.name};
  return run_idempotent_deal_command(db, clock, command, [&](DealWork& work) {
    return reverse_phone_deal(work, deal_id, expected_version, reason, idempotency_key);
  });
}

Result<json::Value> db_phone_deal_cancel(db::Database& db, const DealClock& clock, std::string_view deal_id,
                                         std::int64_t expected_version, std::string_view idempotency_key,
                                         DealActorIds actor) {
  const DealCommand command{"phone_deal.cancel", idempotency_key, deal_version_request(deal_id, expected_version),
                            std::string(deal_id), actor.user_id, actor.name};
  return run_idempotent_deal_command(db, clock, command, [&](DealWork& work) {
    return cancel_phone_deal(work, deal_id, expected_version);
  });
}

Result<json::Value> db_phone_deal_archive(db::Database& db, const DealClock& clock, std::string_view deal_id,
                                          std::int64_t expected_version, std::string_view idempotency_key,
                                          DealActorIds actor) {
  const DealCommand command{"phone_deal.archive", idempotency_key, deal_version_request(deal_id, expected_version),
                            std::string(deal_id), actor.user_id, actor.name};
  return run_idempotent_deal_command(db, clock, command, [&](DealWork& work) {
    return archive_phone_deal(work, deal_id, expected_version);
  });
}

Result<json::Value> db_phone_deal_link_line_phone(db::Database& db, const DealClock& clock,
                                                  const LineLinkInput& input, std::string_view idempotency_key,
                                                  DealActorIds actor) {
  json::Value request = json::Value::object(
      {{"deal_id", input.deal_id},
       {"line_id", input.line_id},
       {"phone_register_id", input.phone_register_id},
       {"product_barcode", input.product_barcode ? json::Value(*input.product_barcode) : json::Value()},
       {"expected_version", input.expected_version}});
  const DealCommand command{"phone_deal.link_line_phone", idempotency_key, std::move(request), input.deal_id,
                            actor.user_id, actor.name};
  return run_idempotent_deal_command(db, clock, command,
                                     [&](DealWork& work) { return link_deal_line_phone(work, input); });
}

}  // namespace pos::phone
