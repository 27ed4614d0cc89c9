// The purchase-order list: one keyset page, newest update first, with the
// number of matches and whole-table counts per status.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "purchasing/purchase_order_records.hpp"

namespace pos::purchasing {

struct PurchaseOrderPageQuery {
  std::int64_t limit = 50;  // clamped to 1..100
  std::optional<std::string> status;
  std::optional<std::string> search;
  // Both or neither; the page continues strictly after that order.
  std::optional<std::string> before_updated_at;
  std::optional<std::string> before_id;
};

// LIKE pattern for a trimmed search term: backslash, percent and underscore
// are escaped (backslash first), so they match themselves.
std::string po_search_pattern(std::string_view trimmed_term);

// On a connection the caller holds; no transaction.
Result<PurchaseOrderPage> list_purchase_orders_page(db::Connection& connection, const PurchaseOrderPageQuery& query);

// Takes the connection lock for the page, its total and its stats together.
Result<PurchaseOrderPage> db_purchase_order_list_page(db::Database& db, const PurchaseOrderPageQuery& query);

}  // namespace pos::purchasing
