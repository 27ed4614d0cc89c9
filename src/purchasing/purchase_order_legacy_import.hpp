// One-time import of the purchase orders that older releases kept as one JSON
// array in the setting "pos_purchase_orders". Every element is imported whole,
// skipped because its order already exists, or kept in
// purchase_order_migration_quarantine with a code and the reason; bad data
// never stops the import. The state row "purchase-orders-v81" records the
// outcome; the setting itself is left in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::purchasing {

Result<void> import_legacy_purchase_orders(db::Connection& connection);

// One quarantine row; `source_index` is none for a fault of the whole
// document. The id is derived from index and content, so the same fault is
// kept once however often the import meets it.
Result<void> quarantine_legacy_record(db::Connection& connection, std::optional<std::int64_t> source_index,
                                      const json::Value& raw, std::string_view code, std::string_view message);

}  // namespace pos::purchasing
