// The texts the sales figures share beside those of stats_sql.hpp: a sale's
// total in cents, with the real column read where an older row left the
// cents at 0, and the condition that makes a return count against the figures.
#pragma once

#include <string>

#include <fmt/format.h>

#include "sales/stats_sql.hpp"

namespace pos::sales {

inline constexpr std::string_view kSaleTotalCents =
    "CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
    "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END";

inline constexpr std::string_view kSaleTotalCentsOfS =
    "CASE WHEN s.total_amount_cents != 0 OR s.total_amount = 0 THEN s.total_amount_cents "
    "ELSE CAST(ROUND(s.total_amount * 100) AS INTEGER) END";

// A return of alias r counts when it is completed in any letter case and
// refunded something.
inline std::string counted_return_condition() {
  return fmt::format("UPPER(COALESCE(r.status, '')) = 'COMPLETED' AND {} > 0", refund_cents_sql("r"));
}

}  // namespace pos::sales
