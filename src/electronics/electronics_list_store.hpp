// The register's item listing: keyset pages over the time of last change,
// newest first, under a scan snapshot so a walk through the pages stays
// stable while items change.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::electronics {

struct ElectronicsListQuery {
  std::int64_t limit = 100;
  // The cursor: `updated_at` and `id` of the last item of the page before.
  std::optional<std::string> before_updated_at;
  std::optional<std::int64_t> before_id;
  // The `scan_as_of` of the walk's first page; blank or none means now.
  std::optional<std::string> as_of_updated_at;
  bool include_deleted = false;
  // Exact `lifecycle_status`; blank or none lists every state.
  std::optional<std::string> lifecycle;
  // Free text over the identifiers, brand, model and barcode, ASCII case
  // ignored; blank or none searches nothing.
  std::optional<std::string> search;
};

// {"has_more", "items", "limit", "next_cursor", "scan_as_of"}; the cursor is
// {"before_id", "before_updated_at"} of the page's last item, null only for
// an empty page.
Result<json::Value> db_electronics_register_list_page(db::Database& database, const ElectronicsListQuery& query);

}  // namespace pos::electronics
