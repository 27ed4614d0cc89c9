#include "accounts/time_parse.hpp"

#include <cstdint>

#include "base/time_text.hpp"

namespace pos::accounts {

std::optional<std::chrono::system_clock::time_point> parse_rfc3339(std::string_view text) {
  auto read = pos::parse_rfc3339(text);
  if (!read) return std::nullopt;
  return *read;
}

std::int64_t whole_seconds_until(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point until) {
  if (until <= now) return 0;
  return std::chrono::duration_cast<std::chrono::seconds>(until - now).count();
}

}  // namespace pos::accounts
