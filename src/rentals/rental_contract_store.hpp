// Rental contracts: each open contract holds one unit of its product or
// variant out of the free stock until it is returned, lost or deleted.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "checkout/rental_contract_row.hpp"
#include "db/database.hpp"
#include "rentals/rental_contract_input.hpp"

namespace pos::rentals {

using checkout::RentalContract;

// Answers the new contract's id.
Result<std::int64_t> db_create_rental_contract(db::Database& db, const RentalContractInput& rental);
Result<void> db_update_rental_contract(db::Database& db, const RentalContractInput& rental);
Result<void> db_delete_rental_contract(db::Database& db, std::int64_t id);

struct RentalReturn {
  std::optional<std::string> condition_in_notes;
  std::int64_t late_fee_cents = 0;
  std::int64_t damage_deduction_cents = 0;
  std::int64_t refund_cents = 0;
  std::int64_t balance_due_cents = 0;
  std::string returned_at;
};
Result<void> db_mark_rental_returned(db::Database& db, std::int64_t id, const RentalReturn& settlement);
Result<void> db_mark_rental_lost(db::Database& db, std::int64_t id);

// Moves every active contract whose due time has passed at `now` to
// "overdue"; answers how many moved.
Result<std::int64_t> db_update_overdue_rental_statuses(db::Database& db, std::chrono::system_clock::time_point now);

Result<std::optional<RentalContract>> db_get_rental_contract(db::Database& db, std::int64_t id);
// Newest `rented_at` first; a filter matches the status exactly.
Result<std::vector<RentalContract>> db_list_rental_contracts(db::Database& db,
                                                             const std::optional<std::string>& status_filter);

}  // namespace pos::rentals
