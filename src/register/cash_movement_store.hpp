// Cash put into ("cash_in") or taken out of ("cash_out") a shift's drawer
// outside of sales. Movements change no shift column: closing sums them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "register/shift_records.hpp"

namespace pos::register_shifts {

struct CashMovement {
  std::string_view movement_id;
  std::string_view shift_id;
  std::string_view type;  // "cash_in" or "cash_out"
  std::int64_t amount_cents = 0;
  std::string_view reason;
  std::string_view timestamp;
  std::optional<std::string> user;
};

// Runs on the movement's transaction just before it commits (the approval
// of a cash-out is consumed there); its failure takes the movement back.
using BeforeMovementCommit = std::function<Result<void>(db::Connection&)>;

// Records a movement on the newest shift with `shift_id` ("Query returned
// no rows" when there is none), which must be open ("Invalid parameter name:
// Register shift <id> is not open"). Answers the new row id.
Result<std::int64_t> db_add_cash_movement(db::Database& db, const CashMovement& movement,
                                          const BeforeMovementCommit& before_commit = {});
// The movements of the newest shift with `shift_id`, in `timestamp` order.
Result<std::vector<CashMovementRecord>> db_get_shift_movements(db::Database& db, std::string_view shift_id);

}  // namespace pos::register_shifts
