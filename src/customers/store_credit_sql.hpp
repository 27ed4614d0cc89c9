// How the credit tables are read and stamped. Rows older than integer money
// may hold an amount only in its REAL column, so every read of a cents column
// goes through the same CASE form, and so does a write that adds to one.
#pragma once

#include <chrono>
#include <ctime>
#include <string>

#define POS_CREDIT_BALANCE_CENTS_SQL                                                                    \
  "(CASE WHEN current_balance_cents != 0 OR current_balance = 0 THEN current_balance_cents ELSE "       \
  "CAST(ROUND(current_balance * 100) AS INTEGER) END)"
#define POS_CREDIT_LIMIT_CENTS_SQL                                                                      \
  "(CASE WHEN credit_limit_cents != 0 OR credit_limit = 0 THEN credit_limit_cents ELSE "                \
  "CAST(ROUND(credit_limit * 100) AS INTEGER) END)"
#define POS_CREDIT_AMOUNT_CENTS_SQL \
  "(CASE WHEN amount_cents != 0 OR amount = 0 THEN amount_cents ELSE CAST(ROUND(amount * 100) AS INTEGER) END)"

namespace pos::customers {

// Credit accounts keep the shop's wall-clock time in `updated_at`.
inline std::string credit_local_time_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace pos::customers
