#include "staff/staff_request.hpp"

#include <array>
#include <chrono>

#include "accounts/time_parse.hpp"

namespace pos::staff {
namespace {

constexpr std::array<std::string_view, 4> kKinds{"time_off", "shift_swap", "cover", "availability"};

// Less than 366 days of 86,400 seconds.
constexpr std::int64_t kLongestSpanSeconds = 31'622'399;

std::optional<std::chrono::system_clock::time_point> read_instant(std::string_view text) {
  return accounts::parse_rfc3339(text);
}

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
  const auto start = read_instant(start_at);
  if (!start) return "Start must be a valid date and time";
  const auto end = read_instant(end_at);
  if (!end) return "End must be a valid date and time";
  if (*end <= *start) return "The end must be after the start";
  const auto span = std::chrono::duration_cast<std::chrono::seconds>(*end - *start).count();
  if (span > kLongestSpanSeconds) return "A request cannot span more than a year";
  if ((kind == "cover" || kind == "shift_swap") && !target_user_id) return "Pick who you're asking to take the shift";
  if (target_user_id && *target_user_id == requester_id) return "You cannot swap a shift with yourself";
  return std::nullopt;
}

}  // namespace pos::staff
