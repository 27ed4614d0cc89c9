// Phone and serial checks at sale time: the IMEI gate, the registration gate,
// the identifier ledgers, cycle closing and the sold flag, the electronics
// register and the pending lifecycle rows. Every step runs on the sale's open
// transaction; a refusal ends the sale and its rollback leaves nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "checkout/sale_request.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// Once per sale, before the sale row: blacklist, register flags, device
// status, theft reports and an earlier sale of each line's IMEI.
Result<void> check_imei_gate(db::Connection& connection, const std::vector<SaleItem>& lines);
// Before a line's row: its registered handset must not be sold already.
Result<void> check_registration_gate(db::Connection& connection, const SaleItem& line);
// After a line's row: the sold-IMEI and sold-serial ledgers and the price
// history.
Result<void> record_line_identifiers(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                                     std::int64_t sale_id, std::int64_t line_id);
// After a line's product stock (not for services and prepaid vouchers):
// closes the handset's open acquisition cycle and sets its sold flag.
Result<void> close_phone_cycle(db::Connection& connection, const SaleRequest& request, const SaleItem& line,
                               std::int64_t sale_id, std::int64_t line_id);
// After all lines: marks sold electronics items and leaves the pending rows
// through which the phone register is brought up to date.
Result<void> record_sold_electronics_and_lifecycle(db::Connection& connection, const SaleRequest& request,
                                                   std::int64_t sale_id);

}  // namespace pos::checkout
