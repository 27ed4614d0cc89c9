#include "phone/deals/deal_party_limit_store.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "phone/deals/phone_deal_operation.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {
namespace {

struct LimitRow {
  std::int64_t max_we_owe_cents = 0;
  std::int64_t max_they_owe_cents = 0;
  std::int64_t version = 0;
  std::string updated_at;
};

Result<std::optional<LimitRow>> read_limit_row(db::Connection& c, std::string_view party_key) {
  return db::query_optional_row(
      c, "SELECT max_we_owe_cents,max_they_owe_cents,version,updated_at FROM phone_party_credit_limits WHERE party_key=?1",
      {party_key}, [](const db::Row& row) -> Result<LimitRow> {
        return LimitRow{TRY(row.get_int64(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2)), TRY(row.get_text(3))};
      });
}

Result<json::Value> read_limit_item(const db::Row& row) {
  json::Object item;
  item.set("id", json::Value(TRY(row.get_text(0))));
  item.set("party_key", json::Value(TRY(row.get_text(1))));
  item.set("max_we_owe_cents", json::Value(TRY(row.get_int64(2))));
  item.set("max_they_owe_cents", json::Value(TRY(row.get_int64(3))));
  item.set("version", json::Value(TRY(row.get_int64(4))));
  item.set("updated_at", json::Value(TRY(row.get_text(5))));
  return json::Value(std::move(item));
}

}  // namespace

Result<json::Value> read_party_limit_record(db::Connection& c, std::string_view party_key) {
  auto row = TRY(read_limit_row(c, party_key));
  json::Object record;
  record.set("party_key", json::Value(party_key));
  record.set("max_we_owe_cents", json::Value(row ? row->max_we_owe_cents : 0));
  record.set("max_they_owe_cents", json::Value(row ? row->max_they_owe_cents : 0));
  record.set("version", json::Value(row ? row->version : 0));
  if (row) record.set("updated_at", json::Value(row->updated_at));
  return json::Value(std::move(record));
}

Result<json::Value> db_phone_party_credit_limit_get(const db::Database& database, std::string_view party_key) {
  auto guard = TRY(database.conn());
  return read_party_limit_record(*guard, db::trim_unicode(party_key));
}

Result<json::Value> db_phone_party_credit_limit_list_page(const db::Database& database,
                                                          const PartyLimitPageRequest& request, std::string_view now) {
  if (request.before_updated_at.has_value() != request.before_id.has_value())
    return refuse("both keyset cursor fields are required together");
  const std::int64_t page_size = std::clamp<std::int64_t>(request.limit, 1, 200);
  auto guard = TRY(database.conn());
  const std::string_view as_of =
      request.as_of_updated_at ? db::trim_unicode(*request.as_of_updated_at) : std::string_view();
  const std::string snapshot = as_of.empty() ? std::string(now) : std::string(as_of);
  auto rows = TRY(db::query_rows(*guard,
                                 "SELECT id,party_key,max_we_owe_cents,max_they_owe_cents,version,updated_at "
                                 "FROM phone_party_credit_limits "
                                 "WHERE updated_at<=?1 "
                                 "AND (?2 IS NULL OR updated_at<?2 OR (updated_at=?2 AND id<?3)) "
                                 "ORDER BY updated_at DESC, id DESC LIMIT ?4",
                                 {snapshot, request.before_updated_at, request.before_id, page_size + 1},
                                 read_limit_item));
  const bool has_more = static_cast<std::int64_t>(rows.size()) > page_size;
  if (has_more) rows.resize(static_cast<std::size_t>(page_size));
  json::Value cursor;
  if (!rows.empty()) {
    const json::Value& last = rows.back();
    cursor = json::Value::object({{"before_updated_at", *last.get("updated_at")}, {"before_id", *last.get("id")}});
  }
  json::Object page;
  page.set("items", json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()))));
  page.set("has_more", json::Value(has_more));
  page.set("next_cursor", std::move(cursor));
  page.set("scan_as_of", json::Value(snapshot));
  return json::Value(std::move(page));
}

Result<json::Value> upsert_party_credit_limit(DealWork& work, const PartyLimitChange& change) {
  db::Connection& c = work.connection;
  const std::string now = work.now_text();
  const std::string& actor_id = work.actor.id;
  const std::string& actor_name = work.actor.name;
  const std::string_view key = db::trim_unicode(change.party_key);
  if (key.empty() || change.max_we_owe_cents < 0 || change.max_they_owe_cents < 0)
    return refuse("valid party key and non-negative limits are required");
  auto current = TRY(db::query_optional_row(c, "SELECT version FROM phone_party_credit_limits WHERE party_key=?1",
                                            {key}, db::read_int64));
  const std::int64_t version = current.value_or(0);
  if (version != change.expected_version)
    return refuse(fmt::format("version conflict: expected {}, current {}", change.expected_version, version));
  if (!current) {
    TRY(db::conn_execute(c,
                         "INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,"
                         "idempotency_key,created_at,updated_at,created_by_id,created_by_name,updated_by_id,"
                         "updated_by_name) VALUES (?1,?2,?3,?4,?5,?6,?6,?7,?8,?7,?8)",
                         {work.new_id("pcl"), key, change.max_we_owe_cents, change.max_they_owe_cents,
                          change.idempotency_key, now, actor_id, actor_name}));
  } else {
    const std::int64_t changed = TRY(db::conn_execute(
        c,
        "UPDATE phone_party_credit_limits SET max_we_owe_cents=?1,max_they_owe_cents=?2,version=version+1,"
        "idempotency_key=?3,updated_at=?4,updated_by_id=?5,updated_by_name=?6 WHERE party_key=?7 AND version=?8",
        {change.max_we_owe_cents, change.max_they_owe_cents, change.idempotency_key, now, actor_id, actor_name, key,
         change.expected_version}));
    if (changed != 1)
      return refuse(fmt::format("version conflict: expected {}, current {}", change.expected_version, version));
  }
  return read_party_limit_record(c, key);
}

Result<json::Value> db_phone_party_credit_limit_set(db::Database& database, const DealClock& clock,
                                                    PartyLimitChange change, std::int64_t actor_user_id,
                                                    std::string_view actor_name) {
  const std::string key = TRY(require_idempotency_key(change.idempotency_key));
  change.party_key = std::string(db::trim_unicode(change.party_key));
  json::Object request;
  request.set("party_key", json::Value(change.party_key));
  request.set("max_we_owe_cents", json::Value(change.max_we_owe_cents));
  request.set("max_they_owe_cents", json::Value(change.max_they_owe_cents));
  request.set("expected_version", json::Value(change.expected_version));
  change.idempotency_key = key;
  return run_idempotent_deal_command(
      database, clock,
      DealCommand{.command = "phone_deal.set_party_credit_limit",
                  .idempotency_key = key,
                  .request = json::Value(std::move(request)),
                  .deal_id = std::nullopt,
                  .actor_user_id = actor_user_id,
                  .actor_name = actor_name},
      [&change](DealWork& work) { return upsert_party_credit_limit(work, change); });
}

}  // namespace pos::phone
