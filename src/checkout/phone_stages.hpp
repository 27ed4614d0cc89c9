// Phone and serial checks at sale time: the IMEI gate, the registration gate,
// the identifier ledgers, cycle closing and the sold flag, the electronics
// register and the pending lifecycle rows.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

Result<void> check_imei_gate(db::Connection& connection, const std::vector<SaleItem>& lines);
Result<void> check_registration_gate(db::Connection& connection, const SaleItem& line);
Result<void> record_line_identifiers(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                                     std::int64_t sale_id, std::int64_t line_id);
Result<void> close_phone_cycle(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                               std::int64_t sale_id, std::int64_t line_id);
Result<void> record_sold_electronics_and_lifecycle(db::Connection& connection, const SaleRequest& request,
                                                   std::int64_t sale_id);

}  // namespace pos::checkout
