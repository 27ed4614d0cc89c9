// The sale as an inspect-only business event of the rewind history.
#pragma once

#include <cstdint>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::history {

// Runs inside the sale's transaction; a failure fails the sale. The event
// record itself is not written yet: the step keeps its place in the sale.
Result<void> inspect_sale_for_rewind(db::Connection& connection, std::int64_t sale_id);

}  // namespace pos::history
