#include "electronics/electronics_history_store.hpp"

#include <string_view>

#include "electronics/electronics_list_paging.hpp"
#include "json/json.hpp"

namespace pos::electronics {
namespace {

// One item's entries and all entries are two statements, not one with
// "?1 IS NULL OR electronics_id=?1": that form keeps SQLite from using the
// per-item index, so one item's page would walk the whole trail.
#define POS_AUDIT_PAGE_SELECT                                                                          \
  "SELECT id, electronics_id, action, actor_id, actor_name, at, reason, request_json, result_json, " \
  "snapshot_json, created_at FROM electronics_register_audit "
constexpr std::string_view kItemAuditPageSql =
    POS_AUDIT_PAGE_SELECT "WHERE electronics_id=?1 AND (?2 IS NULL OR at<?2 OR (at=?2 AND id<?3)) "
                          "ORDER BY at DESC, id DESC LIMIT ?4";
constexpr std::string_view kAuditPageSql = POS_AUDIT_PAGE_SELECT
    "WHERE (?1 IS NULL OR at<?1 OR (at=?1 AND id<?2)) ORDER BY at DESC, id DESC LIMIT ?3";
#undef POS_AUDIT_PAGE_SELECT

// A stored JSON text that no longer parses is shown as null rather than
// hiding the whole history.
json::Value parsed_or_null(const std::optional<std::string>& text) {
  if (!text) return json::Value();
  auto parsed = json::parse_json_value_text(*text);
  return parsed ? std::move(*parsed) : json::Value();
}

}  // namespace

Result<json::Value> electronics_audit_entry_json(const db::Row& row) {
  const auto electronics_id = TRY(row.get_optional_int64(1));
  const auto reason = TRY(row.get_optional_text(6));
  return json::Value::object({{"action", TRY(row.get_text(2))},
                              {"actor_id", TRY(row.get_text(3))},
                              {"actor_name", TRY(row.get_text(4))},
                              {"at", TRY(row.get_text(5))},
                              {"created_at", TRY(row.get_text(10))},
                              {"electronics_id", electronics_id ? json::Value(*electronics_id) : json::Value()},
                              {"id", TRY(row.get_text(0))},
                              {"reason", json::json_value_from_opt_str(reason)},
                              {"request", parsed_or_null(TRY(row.get_text(7)))},
                              {"result", parsed_or_null(TRY(row.get_text(8)))},
                              {"snapshot", parsed_or_null(TRY(row.get_optional_text(9)))}});
}

Result<json::Value> db_electronics_audit_list_page(db::Database& database, const ElectronicsAuditQuery& query) {
  TRY(require_cursor_pair(query.before_at.has_value(), query.before_id.has_value()));
  const std::int64_t page_size = clamp_page_size(query.limit, kMaxListPageSize);
  auto guard = TRY(database.conn());
  auto entries = query.electronics_id
                     ? TRY(db::query_rows(*guard, kItemAuditPageSql,
                                          {*query.electronics_id, query.before_at, query.before_id, page_size + 1},
                                          electronics_audit_entry_json))
                     : TRY(db::query_rows(*guard, kAuditPageSql, {query.before_at, query.before_id, page_size + 1},
                                          electronics_audit_entry_json));
  const bool has_more = static_cast<std::int64_t>(entries.size()) > page_size;
  if (has_more) entries.resize(static_cast<std::size_t>(page_size));
  json::Value next_cursor;
  if (!entries.empty()) {
    const json::Value& last = entries.back();
    next_cursor = json::Value::object({{"before_at", *last.get("at")}, {"before_id", *last.get("id")}});
  }
  return json::Value::object({{"has_more", has_more},
                              {"items", json::Array(std::move(entries))},
                              {"limit", page_size},
                              {"next_cursor", std::move(next_cursor)}});
}

}  // namespace pos::electronics
