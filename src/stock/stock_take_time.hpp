// The two clocks of stock counting: session and line times are the shop's
// local "%Y-%m-%d %H:%M:%S"; session numbers and adjustment ids carry UTC
// milliseconds since the epoch.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace pos::stock {

std::string stock_take_time_text(std::chrono::system_clock::time_point at);
std::int64_t unix_millis(std::chrono::system_clock::time_point at);

}  // namespace pos::stock
