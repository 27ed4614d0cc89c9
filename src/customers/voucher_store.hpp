// Prepaid voucher codes (tables `voucher_batches`, `voucher_codes`): import
// batch by batch, count, void and list. Selling them is the checkout's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "customers/voucher_records.hpp"
#include "db/database.hpp"

namespace pos::customers {

// Makes the product a voucher product and adds the batch's new codes (trimmed,
// blanks skipped, codes the product already has ignored); answers how many
// were added. `imported_by` is the signed-in user.
Result<std::int64_t> voucher_import(db::Database& db, const VoucherImportInput& input,
                                    std::optional<std::int64_t> imported_by);

Result<VoucherStockSummary> voucher_stats(db::Database& db, std::int64_t product_id);

// Voids an available code, noting the reason. A code that does not exist is
// the no-row failure; one that is no longer available is refused.
Result<void> voucher_void(db::Database& db, std::int64_t code_id, const std::optional<std::string>& reason);

// Newest first; the limit is 500 below 1 and at most 5000; an empty filter
// lists every status.
Result<std::vector<VoucherCode>> voucher_list_for_product(db::Database& db, std::int64_t product_id,
                                                          const std::optional<std::string>& status_filter,
                                                          std::int64_t limit);

Result<std::vector<VoucherCode>> voucher_get_for_sale(db::Database& db, std::int64_t sale_id);

}  // namespace pos::customers
