#include "phone/deals/phone_deal_lifecycle.hpp"

#include <limits>
#include <optional>
#include <string>

#include "db/statement.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_ledger.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/deals/phone_deal_row_readers.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

Result<json::Value> cancel_phone_deal(DealWork& work, std::string_view deal_id, std::int64_t expected_version) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, deal_id, expected_version));
  TRY(ensure_phone_deal_mutable(c, deal_id));
  const std::string status = TRY(db::query_row(c, "SELECT status FROM phone_deals WHERE id=?1", {deal_id}, db::read_text));
  const std::int64_t links =
      TRY(db::query_row(c, "SELECT COUNT(*) FROM phone_deal_ledger_links WHERE deal_id=?1", {deal_id}, db::read_int64));
  if (status != "draft" || links != 0)
    return refuse("only an unposted draft deal can be cancelled; use reversal for posted deals");
  TRY(update_phone_deal_status(work, deal_id, expected_version, "cancelled", SettledAtChange{true, std::nullopt}));
  return load_phone_deal_result(c, deal_id);
}

Result<json::Value> archive_phone_deal(DealWork& work, std::string_view deal_id, std::int64_t expected_version) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, deal_id, expected_version));
  struct State {
    std::string status;
    std::optional<std::string> archived_at;
  };
  auto state = TRY(db::query_optional_row(c, "SELECT status,archived_at FROM phone_deals WHERE id=?1", {deal_id},
                                          [](const db::Row& row) -> Result<State> {
                                            return State{TRY(row.get_text(0)), TRY(row.get_optional_text(1))};
                                          }));
  if (!state) return refuse("phone deal not found");
  if (state->archived_at) return refuse("phone deal is already archived");
  if (state->status != "settled" && state->status != "reversed" && state->status != "cancelled")
    return refuse("only settled, reversed, or cancelled phone deals can be archived");
  const auto changed = TRY(db::conn_execute(
      c,
      "UPDATE phone_deals SET archived_at=?1,version=version+1,updated_at=?1,\n"
      "                     updated_by_id=?2,updated_by_name=?3 WHERE id=?4 AND version=?5 AND archived_at IS NULL",
      {work.now_text(), work.actor.id, work.actor.name, deal_id, expected_version}));
  if (changed != 1) return refuse("version conflict while archiving phone deal");
  return load_phone_deal_result(c, deal_id);
}

Result<json::Value> reverse_phone_deal(DealWork& work, std::string_view deal_id, std::int64_t expected_version,
                                       std::string_view reason, std::string_view idempotency_key) {
  db::Connection& c = work.connection;
  TRY(check_phone_deal_version(c, deal_id, expected_version));
  TRY(ensure_phone_deal_mutable(c, deal_id));
  if (trim_unicode(reason).empty()) return refuse("reversal reason is required");
  struct Header {
    std::string status;
    std::optional<std::int64_t> credit_id;
    std::string ref;
    std::string created_by_id;
  };
  const Header deal = TRY(db::query_row(c, "SELECT status,credit_id,ref,created_by_id FROM phone_deals WHERE id=?1",
                                        {deal_id}, [](const db::Row& row) -> Result<Header> {
                                          return Header{TRY(row.get_text(0)), TRY(row.get_optional_int64(1)),
                                                        TRY(row.get_text(2)), TRY(row.get_text(3))};
                                        }));
  if (deal.status == "draft" || deal.status == "cancelled" || deal.status == "reversed")
    return refuse("deal cannot be reversed from its current status");
  if (deal.created_by_id == "migration") {
    const std::int64_t deferred = TRY(db::query_row(
        c,
        "SELECT COUNT(*) FROM phone_deal_settlements WHERE deal_id=?1 AND method IN "
        "('store_credit','account','installments','cheque','voucher')",
        {deal_id}, db::read_int64));
    if (deferred > 0)
      return refuse(
          "legacy deal ledger entries are not linkable automatically; reconcile and link them before reversal");
  }
  const auto links = TRY(db::query_rows(c,
                                        "SELECT id,signed_amount_cents FROM phone_deal_ledger_links WHERE deal_id=?1 "
                                        "AND reversed_by_link_id IS NULL ORDER BY created_at,id",
                                        {deal_id}, read_deal_ledger_link_row));
  if (!links.empty() && !deal.credit_id) return refuse("deal credit account is missing");
  for (const auto& link : links) {
    DealLedgerPosting posting;
    posting.deal_id = std::string(deal_id);
    posting.credit_id = *deal.credit_id;
    // A link never holds 0, and the schema keeps it a 64-bit value whose
    // negation fits except for the lowest one.
    if (link.signed_amount_cents == std::numeric_limits<std::int64_t>::min())
      return refuse("credit balance overflow");
    posting.amount_cents = -link.signed_amount_cents;
    posting.source_type = "reversal";
    posting.source_id = link.id;
    posting.reference = "Deal-" + deal.ref + "-REV";
    posting.notes = std::string(reason);
    posting.idempotency_key = std::string(idempotency_key) + ":" + link.id;
    const std::string counter = TRY(post_phone_deal_ledger_entry(work, posting));
    TRY(db::conn_execute(c,
                         "UPDATE phone_deal_ledger_links SET reversed_by_link_id=?1,version=version+1,updated_at=?2,"
                         "updated_by_id=?3,updated_by_name=?4 WHERE id=?5",
                         {counter, work.now_text(), work.actor.id, work.actor.name, link.id}));
  }
  const std::string now = work.now_text();
  TRY(db::conn_execute(c,
                       "UPDATE phone_deal_holdbacks SET forfeited_at=?1,note='Closed by deal reversal',"
                       "version=version+1,updated_at=?1,updated_by_id=?2,updated_by_name=?3 WHERE deal_id=?4 AND "
                       "released_at IS NULL AND forfeited_at IS NULL",
                       {now, work.actor.id, work.actor.name, deal_id}));
  const auto changed = TRY(db::conn_execute(
      c,
      "UPDATE phone_deals SET status='reversed',reversed_at=?1,reversal_reason=?2,version=version+1,updated_at=?1,"
      "updated_by_id=?3,updated_by_name=?4 WHERE id=?5 AND version=?6",
      {now, reason, work.actor.id, work.actor.name, deal_id, expected_version}));
  if (changed != 1) return refuse("version conflict while reversing deal");
  return load_phone_deal_result(c, deal_id);
}

}  // namespace pos::phone
