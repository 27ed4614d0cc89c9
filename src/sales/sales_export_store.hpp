// The sales that the sales export writes: every paid sale, newest first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::sales {

// The columns of one sale that the workbook shows. The total is read in
// cents (the older real column when the cents were never filled).
struct ExportedSale {
  std::int64_t id = 0;
  std::string timestamp;
  std::string device_id;
  std::int64_t items_count = 0;
  std::int64_t total_cents = 0;
};

// Every sale whose `payment_status` is 'paid', "ORDER BY timestamp DESC".
// A row with a NULL in one of these columns fails the whole read.
Result<std::vector<ExportedSale>> read_paid_sales_newest_first(const db::Database& db);

}  // namespace pos::sales
