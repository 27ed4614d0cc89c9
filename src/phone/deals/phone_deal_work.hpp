// What every deal operation works with: the caller's connection (inside the
// caller's transaction), the acting user in the form the deal rows record,
// and the clock, which tests pin. Row ids and time stamps come from here so
// that one operation never reads the system clock behind the caller's back.
#pragma once

#include "phone/legacy_json.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::phone {

// Empty means the system clock.
using DealClock = std::function<std::chrono::system_clock::time_point()>;

// The acting user as the deal rows record it.
using DealActor = TrustedActor;

// prefix + "_" + the time in microseconds since the epoch in lower-case hex
// + "_" + 16 random lower-case hex digits.
std::string new_phone_deal_id(std::string_view prefix, std::chrono::system_clock::time_point at);

struct DealWork {
  db::Connection& connection;
  DealActor actor;
  DealClock clock;

  std::chrono::system_clock::time_point now() const;
  // The current UTC time as RFC 3339 ("+00:00", 0/3/6/9 fraction digits).
  std::string now_text() const;
  std::string new_id(std::string_view prefix) const;
};

}  // namespace pos::phone
