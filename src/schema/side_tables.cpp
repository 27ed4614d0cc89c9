#include "schema/side_tables.hpp"

#include <array>

#include "checkout/exchange_sale.hpp"
#include "sales/return_transitions.hpp"

namespace pos::db {

Result<void> ensure_side_tables(Connection& connection) {
  using Step = Result<void> (*)(Connection&);
  static constexpr std::array<Step, 2> kSteps = {
      &checkout::ensure_exchange_returns_table,
      &sales::ensure_return_completion_effects_table,
  };
  for (Step step : kSteps) TRY(step(connection));
  return {};
}

}  // namespace pos::db
