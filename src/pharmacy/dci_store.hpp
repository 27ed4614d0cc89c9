// The DCI catalogue: save one entry, search, and link a product to an entry
// (which copies the entry's name, class and form onto the product). The bulk
// CSV load is in dci_import.hpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/dci_record.hpp"

namespace pos::pharmacy {

// Inserts (no id) or rewrites the entry; answers its row id. Values are kept
// as sent; the table's unique code is the only rule.
Result<std::int64_t> db_upsert_dci_entry(db::Database& db, const DciEntry& entry,
                                         std::chrono::system_clock::time_point now);

// Entries by name; a query that is not blank matches code, name or class
// (LIKE, ASCII case ignored). Limit 100 by default.
Result<std::vector<DciEntry>> db_list_dci_entries(db::Database& db, const std::optional<std::string>& query,
                                                  std::optional<std::int64_t> limit);

// Copies the entry's name, class and default form onto the product, with the
// code. Unknown code: "Invalid parameter name: DCI code not found in database".
Result<void> db_link_product_to_dci(db::Database& db, std::int64_t product_id, const std::string& dci_code);

}  // namespace pos::pharmacy
