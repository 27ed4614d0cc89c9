// Makes detected shift exceptions permanent: each one stored once, with its
// audit entry, and handed to the employee coach after the connection is let go.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <date/date.h>

#include "base/result.hpp"
#include "db/database.hpp"
#include "staff/shift_exception_detection.hpp"

namespace pos::staff {

// The shop's wall clock: the UTC instant of a planned local date and time,
// none when the zone has no such time.
using ShopZone = std::function<std::optional<Instant>(date::local_seconds)>;

// The process's local zone (TZ).
ShopZone process_shop_zone();

struct EngineClock {
  Instant now;
  ShopZone zone;
};

// One employee over the week before and after now; the number of exceptions
// newly recorded.
Result<std::int64_t> evaluate_for_user(db::Database& db, std::int64_t user_id, std::string_view actor,
                                       const EngineClock& clock);
// Every employee over the day before and after now.
Result<std::int64_t> sweep_all_users(db::Database& db, std::string_view actor, const EngineClock& clock);

// Stores each exception not covered by approved time off; never fails (a
// failure is logged and the exception tried again next time).
std::int64_t record_detected_exceptions(db::Database& db, const std::vector<DetectedException>& found,
                                        std::string_view actor, const EngineClock& clock);

// One exception and its audit entry in one transaction; whether a row was
// new. A new row is coached once the connection is released.
Result<bool> insert_shift_exception(db::Database& db, const DetectedException& exception, std::string_view actor,
                                    Instant now);

}  // namespace pos::staff
