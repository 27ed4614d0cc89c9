// Time stamps as the system writes them.
#pragma once

#include <chrono>
#include <string>

namespace pos {

// UTC as RFC 3339 with the offset "+00:00" and only as many fraction digits
// as the value needs: none, 3, 6 or 9 ("2026-12-17T19:30:05.25+00:00" is
// written "2026-12-17T19:30:05.250+00:00").
std::string rfc3339_utc(std::chrono::system_clock::time_point at);
std::string rfc3339_utc_now();

}  // namespace pos
