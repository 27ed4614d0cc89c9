#include "stock/waste_window.hpp"

#include <algorithm>
#include <ctime>

namespace pos::stock {

std::string sqlite_utc_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(at));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return std::string(text, length);
}

std::int64_t clamp_window_days(std::int64_t days) { return std::clamp<std::int64_t>(days, 1, 3650); }
std::int64_t clamp_horizon_days(std::int64_t days) { return std::clamp<std::int64_t>(days, 1, 365); }

std::string days_back(std::int64_t days) { return "-" + std::to_string(days) + " days"; }
std::string days_ahead(std::int64_t days) { return "+" + std::to_string(days) + " days"; }

}  // namespace pos::stock
