// A handset's life as the register's screens move it: any possession event
// by name, a write-off (which must be explained), buying a handset back as a
// new acquisition cycle, and repairing the possession columns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::phone {

// Applies the named event (exact name) to a live registration in one
// immediate transaction. Refusals: "'{}' is not a phone lifecycle
// transition. Allowed: ..." before the database is touched, "Phone
// registration not found".
Result<void> apply_phone_registration_transition(const db::Database& database, std::int64_t id,
                                                 std::string_view transition, std::optional<std::string> reason,
                                                 std::string_view actor);

// "written_off" with a reason that is not blank.
Result<void> db_phone_register_write_off(const db::Database& database, std::int64_t id,
                                         std::optional<std::string> reason, std::string_view actor);

struct Reacquisition {
  std::optional<double> purchase_price;
  std::optional<std::string> seller_name;
  std::optional<std::string> seller_phone;
  std::optional<std::string> seller_cin;
  std::optional<std::string> reason;
};
// Buys a sold or written-off handset back: a new in-stock cycle with its
// price and seller, the registration held again at that price, its product
// back at 1. Answers the new cycle's id.
Result<std::int64_t> db_phone_register_reacquire(const db::Database& database, std::int64_t id,
                                                 const Reacquisition& reacquisition, std::string_view actor);

// Repairs the sold flag and product counts from the cycles: of one live
// registration (answers 0 or 1) or of every live one (answers the rows
// changed).
Result<std::int64_t> db_phone_register_reconcile_possession(const db::Database& database,
                                                            std::optional<std::int64_t> id);

}  // namespace pos::phone
