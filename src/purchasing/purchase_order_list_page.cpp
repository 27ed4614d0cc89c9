#include "purchasing/purchase_order_list_page.hpp"

#include <algorithm>
#include <vector>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "purchasing/purchase_order_store.hpp"

namespace pos::purchasing {

namespace {

constexpr std::int64_t kMaxPage = 100;

// Fixed fragments; which of them a query holds depends only on which filters
// are present, every value is bound.
constexpr std::string_view kStatusCondition = " AND status = ?";
constexpr std::string_view kSearchCondition =
    " AND (po_number COLLATE NOCASE LIKE ? ESCAPE '\\' OR supplier_name COLLATE NOCASE LIKE ? ESCAPE '\\')";
// A row value compares like (updated_at < a OR (updated_at = a AND id < b))
// on these NOT NULL text columns, and walks idx_purchase_orders_updated.
constexpr std::string_view kCursorCondition = " AND (updated_at, id) < (?, ?)";

bool is_known_status(std::string_view status) {
  return status == kPoDraft || status == kPoSent || status == kPoPartial || status == kPoReceived ||
         status == kPoCancelled;
}

struct Filters {
  std::string sql;
  std::vector<db::Param> params;
};

}  // namespace

std::string po_search_pattern(std::string_view trimmed_term) {
  std::string pattern = "%";
  for (const char c : trimmed_term) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

Result<PurchaseOrderPage> list_purchase_orders_page(db::Connection& connection, const PurchaseOrderPageQuery& query) {
  if (query.before_updated_at.has_value() != query.before_id.has_value())
    return std::unexpected(db::invalid_parameter_error("Both purchase-order cursor fields are required"));
  std::optional<std::string> status;
  if (query.status) {
    const auto trimmed = db::trim_unicode(*query.status);
    if (!trimmed.empty()) {
      if (!is_known_status(trimmed))
        return std::unexpected(db::invalid_parameter_error("PURCHASE_ORDER_STATUS_FILTER_INVALID"));
      status = std::string(trimmed);
    }
  }
  std::optional<std::string> pattern;
  if (query.search) {
    const auto trimmed = db::trim_unicode(*query.search);
    if (!trimmed.empty()) pattern = po_search_pattern(trimmed);
  }
  const std::int64_t page_size = std::clamp<std::int64_t>(query.limit, 1, kMaxPage);

  Filters filters;
  if (status) {
    filters.sql += kStatusCondition;
    filters.params.emplace_back(*status);
  }
  if (pattern) {
    filters.sql += kSearchCondition;
    filters.params.emplace_back(*pattern);
    filters.params.emplace_back(*pattern);
  }

  std::string select_ids = "SELECT id FROM purchase_orders WHERE 1" + filters.sql;
  std::vector<db::Param> id_params = filters.params;
  if (query.before_updated_at) {
    select_ids += kCursorCondition;
    id_params.emplace_back(*query.before_updated_at);
    id_params.emplace_back(*query.before_id);
  }
  select_ids += " ORDER BY updated_at DESC, id DESC LIMIT ?";
  id_params.emplace_back(page_size + 1);

  std::vector<std::string> ids;
  TRY(db::for_each_row(connection, select_ids, id_params, [&](const db::Row& row) -> Result<void> {
    ids.push_back(TRY(row.get_text(0)));
    return {};
  }));

  PurchaseOrderPage page;
  const bool more = static_cast<std::int64_t>(ids.size()) > page_size;
  if (more) ids.resize(static_cast<std::size_t>(page_size));
  page.orders.reserve(ids.size());
  for (const auto& id : ids) page.orders.push_back(TRY(load_purchase_order(connection, id)));
  if (more && !page.orders.empty()) {
    page.next_before_updated_at = page.orders.back().updated_at;
    page.next_before_id = page.orders.back().id;
  }

  const std::string count_sql = "SELECT COUNT(*) FROM purchase_orders WHERE 1" + filters.sql;
  TRY(db::for_each_row(connection, count_sql, filters.params, [&](const db::Row& row) -> Result<void> {
    page.total_matching = TRY(row.get_int64(0));
    return {};
  }));
  page.stats = TRY(purchase_order_stats(connection));
  return page;
}

Result<PurchaseOrderPage> db_purchase_order_list_page(db::Database& db, const PurchaseOrderPageQuery& query) {
  auto guard = TRY(db.conn());
  return list_purchase_orders_page(*guard, query);
}

}  // namespace pos::purchasing
