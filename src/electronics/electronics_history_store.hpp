// The register's audit history: keyset pages of audit entries, newest
// first, for every item or for one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::electronics {

struct ElectronicsAuditQuery {
  std::int64_t limit = 100;
  // The cursor: `at` and `id` of the last entry of the page before.
  std::optional<std::string> before_at;
  std::optional<std::string> before_id;
  // Only this item's entries; none lists all, item-less ones included.
  std::optional<std::int64_t> electronics_id;
};

// One row of (id, electronics_id, action, actor_id, actor_name, at, reason,
// request_json, result_json, snapshot_json, created_at) as an audit entry:
// the stored request, result and snapshot texts parsed, null when a text
// does not parse (or the snapshot is NULL).
Result<json::Value> electronics_audit_entry_json(const db::Row& row);

// {"has_more", "items", "limit", "next_cursor"}; the cursor is
// {"before_at", "before_id"} of the page's last entry, null only for an
// empty page.
Result<json::Value> db_electronics_audit_list_page(db::Database& database, const ElectronicsAuditQuery& query);

}  // namespace pos::electronics
