// Receipt numbers of education payments: one sequence per UTC calendar year,
// read and advanced inside the posting's transaction, so a posting that
// fails uses no number and two postings never share one.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::education {

// "EDU-<year>-" and the number zero-padded to six digits (wider numbers in
// full): EDU-2025-000001, EDU-2025-1000000.
std::string format_receipt_number(int year, std::int64_t number);

// Takes the next number of `year` (starting the year at 1) and moves the
// sequence on; answers the formatted receipt number.
Result<std::string> take_receipt_number(db::Connection& connection, int year);

}  // namespace pos::education
