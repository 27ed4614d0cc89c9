#include "phone/deals/phone_deal_list_store.hpp"

#include <algorithm>
#include <functional>
#include <vector>

#include "db/statement.hpp"
#include "phone/deals/deal_quarantine_store.hpp"
#include "phone/deals/phone_deal_detail_store.hpp"
#include "phone/deals/phone_deal_row_readers.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_deals_schema.hpp"

namespace pos::phone {
namespace {

constexpr const char* kAllDeals =
    "SELECT id FROM phone_deals WHERE archived_at IS NULL\n"
    "  AND updated_at<=?1\n"
    "  AND (?2 IS NULL OR updated_at<?2 OR (updated_at=?2 AND id<?3))\n"
    "  ORDER BY updated_at DESC,id DESC LIMIT ?4";

constexpr const char* kDueDeals =
    "SELECT d.id FROM phone_deals d\n"
    "  WHERE d.status='open' AND d.archived_at IS NULL\n"
    "  AND d.updated_at<=?1\n"
    "  AND (?2 IS NULL OR d.updated_at<?2 OR (d.updated_at=?2 AND d.id<?3))\n"
    "  AND (\n"
    "    EXISTS (SELECT 1 FROM phone_deal_settlements s\n"
    "      WHERE s.deal_id=d.id AND s.paid_cents<s.amount_cents\n"
    "      AND s.method IN ('store_credit','account','installments','cheque','voucher'))\n"
    "    OR EXISTS (SELECT 1 FROM phone_deal_settlements s\n"
    "      JOIN phone_deal_installment_slices i ON i.settlement_id=s.id\n"
    "      WHERE s.deal_id=d.id AND i.paid_cents<i.amount_cents)\n"
    "    OR EXISTS (SELECT 1 FROM phone_deal_holdbacks h\n"
    "      WHERE h.deal_id=d.id AND h.released_at IS NULL AND h.forfeited_at IS NULL)\n"
    "  )\n"
    "  ORDER BY d.updated_at DESC,d.id DESC LIMIT ?4";

constexpr const char* kPartyDeals =
    "SELECT d.id FROM phone_deals d JOIN phone_deal_parties p ON p.id=d.party_id WHERE p.party_key=?1 AND "
    "d.archived_at IS NULL AND d.updated_at<=?2 AND (?3 IS NULL OR d.updated_at<?3 OR (d.updated_at=?3 AND "
    "d.id<?4)) ORDER BY d.updated_at DESC,d.id DESC LIMIT ?5";

constexpr const char* kActiveConsignments =
    "SELECT d.id,c.created_at,c.id FROM phone_deal_consignments c JOIN phone_deals d ON d.id=c.deal_id WHERE "
    "d.archived_at IS NULL AND d.status NOT IN ('cancelled','reversed') AND c.returned_at IS NULL AND (c.sold_at "
    "IS NULL OR c.owner_paid_at IS NULL) AND (?1 IS NULL OR c.created_at<?1 OR (c.created_at=?1 AND c.id<?2)) "
    "ORDER BY c.created_at DESC,c.id DESC LIMIT ?3";

Result<void> require_whole_cursor(const std::optional<std::string>& time, const std::optional<std::string>& id) {
  if (time.has_value() != id.has_value()) return refuse("both keyset cursor fields are required together");
  return {};
}

Result<json::Value> read_items(db::Connection& c, const std::vector<std::string>& ids) {
  json::Array items;
  items.reserve(ids.size());
  for (const auto& id : ids) items.push_back(TRY(load_phone_deal_result(c, id)));
  return json::Value(std::move(items));
}

json::Value cursor_of(const json::Value& last, std::string_view time_key, std::string_view time_member) {
  auto member = [&](std::string_view key) {
    const json::Value* v = last.get(key);
    return v == nullptr ? json::Value() : *v;
  };
  json::Object cursor;
  cursor.set(std::string(time_key), member(time_member));
  cursor.set("before_id", member("id"));
  return json::Value(std::move(cursor));
}

using BindAndQuery = std::function<Result<std::vector<std::string>>(db::Connection&, const std::string& as_of,
                                                                    std::int64_t fetch)>;

Result<json::Value> deal_page(const db::Database& db, const DealClock& clock, const DealPageRequest& request,
                              const BindAndQuery& query) {
  const std::int64_t n = deal_page_size(request.limit);
  TRY(require_whole_cursor(request.before_updated_at, request.before_id));
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  std::optional<std::string_view> asked;
  if (request.as_of_updated_at) asked = *request.as_of_updated_at;
  const std::string as_of = resolve_scan_as_of(asked, clock ? clock() : std::chrono::system_clock::now());
  std::vector<std::string> ids = TRY(query(c, as_of, n + 1));
  const bool has_more = static_cast<std::int64_t>(ids.size()) > n;
  if (has_more) ids.resize(static_cast<std::size_t>(n));
  json::Value items = TRY(read_items(c, ids));
  json::Value next_cursor;
  if (!items.as_array().empty()) next_cursor = cursor_of(items.as_array().back(), "before_updated_at", "updated_at");
  json::Object page;
  page.set("items", std::move(items));
  page.set("has_more", has_more);
  page.set("next_cursor", std::move(next_cursor));
  page.set("migration_status", TRY(read_deal_migration_state(c)));
  page.set("scan_as_of", as_of);
  return json::Value(std::move(page));
}

}  // namespace

std::int64_t deal_page_size(std::int64_t limit) { return std::clamp<std::int64_t>(limit, 1, 200); }

Result<json::Value> db_phone_deal_list_page(const db::Database& db, const DealClock& clock,
                                            const DealPageRequest& request) {
  return deal_page(db, clock, request, [&](db::Connection& c, const std::string& as_of, std::int64_t fetch) {
    return db::query_rows(c, kAllDeals, {as_of, request.before_updated_at, request.before_id, fetch},
                          read_phone_deal_id_row);
  });
}

Result<json::Value> db_phone_deal_list_due_page(const db::Database& db, const DealClock& clock,
                                                const DealPageRequest& request) {
  return deal_page(db, clock, request, [&](db::Connection& c, const std::string& as_of, std::int64_t fetch) {
    return db::query_rows(c, kDueDeals, {as_of, request.before_updated_at, request.before_id, fetch},
                          read_phone_deal_id_row);
  });
}

Result<json::Value> db_phone_deal_list_party_page(const db::Database& db, const DealClock& clock,
                                                  std::string_view party_key, const DealPageRequest& request) {
  return deal_page(db, clock, request, [&](db::Connection& c, const std::string& as_of, std::int64_t fetch) {
    return db::query_rows(c, kPartyDeals, {party_key, as_of, request.before_updated_at, request.before_id, fetch},
                          read_phone_deal_id_row);
  });
}

Result<json::Value> db_phone_deal_list_active_consignments_page(const db::Database& db,
                                                                const ConsignmentPageRequest& request) {
  const std::int64_t n = deal_page_size(request.limit);
  TRY(require_whole_cursor(request.before_created_at, request.before_id));
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  struct Key {
    std::string deal_id, created_at, consignment_id;
  };
  auto keys = TRY(db::query_rows(c, kActiveConsignments, {request.before_created_at, request.before_id, n + 1},
                                 [](const db::Row& row) -> Result<Key> {
                                   return Key{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
                                 }));
  const bool has_more = static_cast<std::int64_t>(keys.size()) > n;
  if (has_more) keys.resize(static_cast<std::size_t>(n));
  json::Array items;
  for (const auto& key : keys) items.push_back(TRY(load_phone_deal_result(c, key.deal_id)));
  json::Value next_cursor;
  if (!keys.empty())
    next_cursor = json::Value::object({{"before_created_at", keys.back().created_at}, {"before_id", keys.back().consignment_id}});
  json::Object page;
  page.set("items", json::Value(std::move(items)));
  page.set("has_more", has_more);
  page.set("next_cursor", std::move(next_cursor));
  return json::Value(std::move(page));
}

}  // namespace pos::phone
