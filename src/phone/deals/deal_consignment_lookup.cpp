#include "phone/deals/deal_consignment_lookup.hpp"

#include <optional>
#include <string>

#include "db/statement.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

// "historical" puts an active consignment first: not returned and either
// unsold or sold but not yet paid out.
constexpr const char* kConsignmentForPhone =
    "SELECT d.id,d.ref,p.name,c.returned_at,c.revoked_at,c.sold_at,c.owner_paid_at,"
    "CASE WHEN c.returned_at IS NULL AND (c.sold_at IS NULL OR c.owner_paid_at IS NULL) THEN 0 ELSE 1 END "
    "AS historical "
    "FROM phone_deal_lines l "
    "JOIN phone_deals d ON d.id=l.deal_id "
    "JOIN phone_deal_parties p ON p.id=d.party_id "
    "JOIN phone_deal_consignments c ON c.deal_id=d.id "
    "WHERE l.phone_register_id=?1 AND l.side='in' AND l.kind='phone' "
    "AND d.archived_at IS NULL AND d.status NOT IN ('cancelled','reversed') "
    "AND ((c.returned_at IS NULL AND (c.sold_at IS NULL OR c.owner_paid_at IS NULL)) "
    "OR c.returned_at IS NOT NULL OR c.revoked_at IS NOT NULL) "
    "ORDER BY historical ASC, COALESCE(c.updated_at,c.created_at) DESC, c.id DESC LIMIT 1";

json::Value text_or_null(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

Result<json::Value> read_consignment_for_phone(const db::Row& row) {
  const auto returned_at = TRY(row.get_optional_text(3));
  const auto revoked_at = TRY(row.get_optional_text(4));
  const auto sold_at = TRY(row.get_optional_text(5));
  const auto owner_paid_at = TRY(row.get_optional_text(6));
  const bool block = returned_at.has_value() || revoked_at.has_value();
  const bool active = !returned_at && (!sold_at || !owner_paid_at);
  json::Object answer;
  answer.set("deal_id", json::Value(TRY(row.get_text(0))));
  answer.set("deal_ref", json::Value(TRY(row.get_text(1))));
  answer.set("owner_name", json::Value(TRY(row.get_text(2))));
  answer.set("consigned", json::Value(active || block));
  answer.set("block", json::Value(block));
  answer.set("active", json::Value(active));
  answer.set("returned_at", text_or_null(returned_at));
  answer.set("revoked_at", text_or_null(revoked_at));
  answer.set("sold_at", text_or_null(sold_at));
  answer.set("owner_paid_at", text_or_null(owner_paid_at));
  return json::Value(std::move(answer));
}

}  // namespace

Result<json::Value> db_phone_deal_lookup_consignment_for_phone(const db::Database& database,
                                                               std::int64_t phone_register_id) {
  if (phone_register_id < 1) return refuse("phone registration id must be positive");
  auto guard = TRY(database.conn());
  auto found = TRY(db::query_optional_row(*guard, kConsignmentForPhone, {phone_register_id}, read_consignment_for_phone));
  return found ? std::move(*found) : json::Value();
}

}  // namespace pos::phone
