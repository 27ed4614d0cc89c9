// A customer's past purchases, and tying a recorded sale to a customer.
// These read and write the sales tables, so they are built with the
// commands, beside the sales history whose records and readers they share.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "sales/sale_record.hpp"

namespace pos::customers {

// Sets the sale's customer to the trimmed public id and clears its supplier.
// Nothing else changes: neither the customer's totals nor its points (that is
// the attachment of the sale's customer effects). A blank id fails with
// "customer_id is required"; an unknown sale with "Sale #{id} not found"
// behind "Invalid parameter name: ".
Result<void> db_link_sale_to_customer(db::Database& database, std::int64_t sale_id, std::string_view customer_id);

// The customer's paid sales, newest first, each with its first twelve lines:
// the sales that carry the trimmed public id, those booked on the customer's
// credit accounts and those in the customer's loyalty ledger, each once. At
// most `limit` sales, the limit held within 1 to 100. A blank id answers none.
Result<std::vector<sales::SaleBrief>> db_get_customer_purchase_history(db::Database& database,
                                                                       std::string_view customer_id,
                                                                       std::int64_t limit);

}  // namespace pos::customers
