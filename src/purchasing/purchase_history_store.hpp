// Sales made to a supplier: marking a sale as sold to one, and the supplier's
// paid purchases with their first lines.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "sales/sale_record.hpp"

namespace pos::purchasing {

// The sale's buyer becomes the supplier and its customer link is removed.
// Refusals: "supplier_id is required" (an id below 1), and as invalid
// parameters "Supplier #{id} not found" (none in use) and "Sale #{id} not
// found".
Result<void> db_link_sale_to_supplier(db::Database& db, std::int64_t sale_id, std::int64_t supplier_id);

// Paid sales (no status counts as paid) of the supplier, newest first, at
// most `limit` clamped to 1..100, each with its first 12 lines.
Result<std::vector<sales::SaleBrief>> db_get_supplier_purchase_history(db::Database& db, std::int64_t supplier_id,
                                                                       std::int64_t limit);

}  // namespace pos::purchasing
