// The order events written by the session operations, appended inside the
// caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::restaurant {

// The signed-in user on whose behalf a session operation runs.
struct SessionActor {
  std::int64_t id = 0;
  std::string name;
  std::string role;
};

// Appends one event to `order_id` with the payload written as compact JSON
// (object keys in byte order) and the actor's id, role and name; without an
// actor the three columns stay NULL.
Result<void> append_session_event(db::Connection& c, std::int64_t order_id, std::string_view event_type,
                                  const json::Value& payload, const std::optional<SessionActor>& actor);

}  // namespace pos::restaurant
