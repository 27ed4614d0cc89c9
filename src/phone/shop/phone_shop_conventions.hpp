// What every phone-shop record family shares: the acting user, the version
// conflict refusal, the one-transaction write, the audit entry with its
// shortened payloads, and the keyset page.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/value.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

// The clock of the calling command (tests pin it); every time stamp a write
// stores is read from it once, under the database lock.
using ShopClock = std::function<std::chrono::system_clock::time_point()>;

// The signed-in user as a writing operation receives it.
struct ShopUser {
  std::int64_t id = 0;
  std::string name;
};

// The acting user as the records store it (the id at least 1, the name never
// blank), checked before a write's own checks and the lock.
inline Result<TrustedActor> require_trusted_actor(const ShopUser& user) {
  return require_trusted_actor(user.id, user.name);
}

// "version conflict: expected {expected}, current {current}" as a refusal.
Error version_conflict_error(std::int64_t expected, std::int64_t current);

// A copy fit for the audit log: arrays of 9 or more elements become
// {"count", "items" (the first 3), "truncated": true}; members whose
// lower-cased name holds signature, cin, photo, html, password, token,
// secret, base64 or blob read "[redacted]".
json::Value compact_audit_json(const json::Value& value);

// One audit row of a phone-shop change (severity "info", no old value), both
// payloads compacted.
Result<void> audit_phone_shop_change(db::Connection& connection, std::chrono::system_clock::time_point now,
                                     std::string_view action, std::string_view actor_name,
                                     std::string_view entity_type, std::string_view entity_id,
                                     const json::Value& details, const json::Value& new_value);

// The details of a delete: {key_name: key, "expected_version", "actor_id"}
// (the actor id left out when `actor_id` is none).
json::Value delete_audit_details(std::string_view key_name, json::Value key, std::int64_t expected_version,
                                 const std::optional<std::string>& actor_id);
// {"deleted": true}
json::Value deleted_marker();

// Runs `body(connection)` inside "BEGIN IMMEDIATE" on the held connection and
// commits when it succeeds; any failure rolls everything back.
template <class Body>
auto run_phone_shop_write(db::Database& db, Body&& body) -> std::invoke_result_t<Body&, db::Connection&> {
  auto guard = TRY(db.conn());
  auto transaction = TRY(db::Transaction::immediate(*guard));
  auto result = body(*guard);
  if (!result) return result;
  TRY(transaction.commit());
  return result;
}

// ---- Keyset pages ------------------------------------------------------------

inline constexpr std::string_view kCursorCondition = "(?1 IS NULL OR updated_at<?1 OR (updated_at=?1 AND id<?2))";

struct PageRequest {
  std::int64_t limit = 50;
  std::optional<std::string> before_updated_at;
  std::optional<std::string> before_id;
};

// "both keyset cursor fields are required together" for a lone half.
Result<void> check_page_cursor(const PageRequest& page);
// 1..200.
std::int64_t clamp_page_limit(std::int64_t limit);

// {"has_more", "items", "next_cursor"}; the cursor ({"before_id",
// "before_updated_at"}) comes from the last item whenever there is one.
json::Value build_record_page(json::Array items, bool has_more);

// Runs a key query whose parameters (the last one limit + 1) are given, loads
// the records of the first `limit` keys with `load(connection, key)` (an
// optional record) and builds the page; a key without a record refuses the
// page with `missing_text`.
template <class Key, class Loader>
Result<json::Value> keyed_record_page(db::Connection& connection, std::string_view key_sql,
                                      std::span<const db::Param> params, std::int64_t limit, Loader&& load,
                                      std::string_view missing_text) {
  std::vector<Key> keys;
  TRY(db::for_each_row(connection, key_sql, params, [&](const db::Row& row) -> Result<void> {
    keys.push_back(TRY(row.get<Key>(0)));
    return {};
  }));
  const bool has_more = static_cast<std::int64_t>(keys.size()) > limit;
  if (has_more) keys.resize(static_cast<std::size_t>(limit));
  json::Array items;
  items.reserve(keys.size());
  for (const Key& key : keys) {
    auto record = TRY(load(connection, key));
    if (!record) return refuse(missing_text);
    items.push_back(std::move(*record));
  }
  return build_record_page(std::move(items), has_more);
}

// The SQL of a page read in one statement: `select` (a family's select list
// and table) with, when there is a cursor, "WHERE (updated_at,id)<(?1,?2)"
// (the same rows as kCursorCondition, but the page index can seek to it
// instead of walking every newer row), the page order and the row limit as
// the last parameter.
std::string record_page_sql(std::string_view select, bool with_cursor);

// Reads up to limit + 1 rows with `reader` (row -> Result<json::Value>) and
// builds the page of the first `limit`.
template <class Reader>
Result<json::Value> read_record_page(db::Connection& connection, std::string_view sql, const PageRequest& page,
                                     std::int64_t limit, Reader&& reader) {
  json::Array items;
  const db::Param with_cursor[] = {page.before_updated_at, page.before_id, limit + 1};
  const db::Param without_cursor[] = {limit + 1};
  std::span<const db::Param> params =
      page.before_updated_at ? std::span<const db::Param>(with_cursor) : std::span<const db::Param>(without_cursor);
  TRY(db::for_each_row(connection, sql, params, [&](const db::Row& row) -> Result<void> {
    items.push_back(TRY(reader(row)));
    return {};
  }));
  const bool has_more = static_cast<std::int64_t>(items.size()) > limit;
  if (has_more) items.resize(static_cast<std::size_t>(limit));
  return build_record_page(std::move(items), has_more);
}

// The blob store's file kinds: png, jpg, jpeg, webp, pdf, bin (ASCII case
// ignored).
bool is_allowed_blob_extension(std::string_view extension);

}  // namespace pos::phone
