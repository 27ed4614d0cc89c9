#include "schema/side_tables.hpp"

#include <array>

#include "checkout/exchange_sale.hpp"
#include "customers/customer_lookup_index.hpp"
#include "customers/gift_card_sealing.hpp"
#include "notifications/channel_store.hpp"
#include "pharmacy/pharmacist_upkeep.hpp"
#include "sales/return_transitions.hpp"
#include "stock/waste_store.hpp"

namespace pos::db {

Result<void> ensure_side_tables(Connection& connection) {
  using Step = Result<void> (*)(Connection&);
  static constexpr std::array<Step, 7> kSteps = {
      &checkout::ensure_exchange_returns_table,
      &sales::ensure_return_completion_effects_table,
      &customers::seal_older_gift_card_codes,
      &customers::ensure_customer_lookup_index,
      &stock::ensure_waste_stock_taken_table,
      &pharmacy::ensure_pharmacist_registry,
      &notifications::ensure_channel_invites_table,
  };
  for (Step step : kSteps) TRY(step(connection));
  return {};
}

}  // namespace pos::db
