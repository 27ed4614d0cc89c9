#include "electronics/electronics_list_store.hpp"

#include <string_view>
#include <vector>

#include "db/statement.hpp"
#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_list_paging.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

// The ids of one page plus one, which only tells whether more follow.
// `imei2_norm` is not searched.
constexpr std::string_view kPageIdsSql =
    "SELECT id FROM electronics_register WHERE updated_at<=?1 "
    "AND (?2 IS NULL OR updated_at<?2 OR (updated_at=?2 AND id<?3)) "
    "AND (?4 = 1 OR deleted_at IS NULL) "
    "AND (?5 IS NULL OR lifecycle_status=?5) "
    "AND (?6 IS NULL OR UPPER(brand) LIKE ?6 OR UPPER(model) LIKE ?6 OR UPPER(serial_number) LIKE ?6 "
    "OR UPPER(imei) LIKE ?6 OR UPPER(imei2) LIKE ?6 OR UPPER(mac_address) LIKE ?6 "
    "OR UPPER(product_barcode) LIKE ?6 OR UPPER(serial_norm) LIKE ?6 OR UPPER(imei_norm) LIKE ?6 "
    "OR UPPER(mac_norm) LIKE ?6) "
    "ORDER BY updated_at DESC, id DESC LIMIT ?7";

std::optional<std::string> trimmed_non_blank(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = phone::trim_unicode(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// "%TEXT%" with the ASCII letters upper-cased; "%" and "_" in the text stay
// LIKE wildcards.
std::optional<std::string> search_pattern(const std::optional<std::string>& search) {
  auto text = trimmed_non_blank(search);
  if (!text) return std::nullopt;
  for (char& ch : *text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return "%" + *text + "%";
}

}  // namespace

Result<json::Value> db_electronics_register_list_page(db::Database& database, const ElectronicsListQuery& query) {
  TRY(require_cursor_pair(query.before_updated_at.has_value(), query.before_id.has_value()));
  const std::int64_t page_size = clamp_page_size(query.limit, kMaxListPageSize);
  const std::string scan_as_of = trimmed_non_blank(query.as_of_updated_at).value_or(phone::utc_now_rfc3339());
  const auto lifecycle = trimmed_non_blank(query.lifecycle);
  const auto pattern = search_pattern(query.search);

  auto guard = TRY(database.conn());
  db::Connection& c = *guard;
  const auto ids = TRY(db::query_rows(c, kPageIdsSql,
                                      {scan_as_of, query.before_updated_at, query.before_id,
                                       query.include_deleted ? 1 : 0, lifecycle, pattern, page_size + 1},
                                      db::read_int64));
  const bool has_more = static_cast<std::int64_t>(ids.size()) > page_size;
  json::Array items;
  json::Value next_cursor;
  for (std::size_t i = 0; i < ids.size() && static_cast<std::int64_t>(i) < page_size; ++i) {
    auto record = TRY(fetch_electronics_record(c, ids[i]));
    if (!record) return phone::refuse("electronics row missing");
    next_cursor = json::Value::object(
        {{"before_id", record->id}, {"before_updated_at", json::json_value_from_opt_str(record->updated_at)}});
    items.push_back(electronics_record_value(*record));
  }
  return json::Value::object({{"has_more", has_more},
                              {"items", std::move(items)},
                              {"limit", page_size},
                              {"next_cursor", std::move(next_cursor)},
                              {"scan_as_of", scan_as_of}});
}

}  // namespace pos::electronics
