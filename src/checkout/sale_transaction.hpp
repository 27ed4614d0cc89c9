// The one database operation every way of selling ends in: checks, stock,
// tenders, tax, pharmacy and phones, written all or nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/database.hpp"

namespace pos::checkout {

// A caller's own write that must commit with the new sale or not at all (the
// consumption of an owner's approval); it runs last, before the commit.
using BeforeSaleCommit = std::function<Result<void>(db::Connection&, std::int64_t sale_id)>;

// The sale's id: the new row's, or the one already recorded under the same
// request id (then `before_commit` does not run).
Result<std::int64_t> record_sale(db::Database& db, const SaleRequest& request,
                                 const BeforeSaleCommit& before_commit = {});
// Device, lines and cashier only; every other input absent.
Result<std::int64_t> record_simple_sale(db::Database& db, std::string device_id, std::vector<SaleItem> lines,
                                        std::optional<std::int64_t> cashier_id);

}  // namespace pos::checkout
