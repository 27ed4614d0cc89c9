#include "staff/staff_request.hpp"

#include <array>
#include <chrono>

#include "staff/rfc3339.hpp"

namespace pos::staff {
namespace {

constexpr std::array<std::string_view, 4> kKinds{"time_off", "shift_swap", "cover", "availability"};

// Less than 366 days of 86,400 seconds.
constexpr std::int64_t kLongestSpanSeconds = 31'622'399;

}  // namespace

std::optional<std::string> validate_staff_request(std::string_view kind, std::string_view start_at,
                                                  std::string_view end_at, std::optional<std::int64_t> target_user_id,
                                                  std::int64_t requester_id) {
  bool known = false;
  for (auto k : kKinds) known = known || k == kind;
  if (!known) {
    return "Unknown request kind '" + std::string(kind) +
           R"('. Expected one of ["time_off", "shift_swap", "cover", "availability"])";
  }
  const auto start = parse_rfc3339(start_at);
  if (!start) return "Start must be a valid date and time";
  const auto end = parse_rfc3339(end_at);
  if (!end) return "End must be a valid date and time";
  if (*end <= *start) return "The end must be after the start";
  // Instants centuries apart would overflow the clock's own difference.
  const auto span = whole_seconds_between(*start, *end);
  if (span > kLongestSpanSeconds) return "A request cannot span more than a year";
  if ((kind == "cover" || kind == "shift_swap") && !target_user_id) return "Pick who you're asking to take the shift";
  if (target_user_id && *target_user_id == requester_id) return "You cannot swap a shift with yourself";
  return std::nullopt;
}

}  // namespace pos::staff
