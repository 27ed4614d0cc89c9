// The shop's own list of IMEIs that must never be sold, kept in the setting
// "phoneShop_imei_blacklist" as a JSON array of {"imei": "..."} objects.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::checkout {

// The digits of every listed IMEI. An unreadable or malformed value lists
// nothing (the shop keeps selling); only a failed read of the setting fails.
Result<std::set<std::string>> load_imei_blacklist(db::Connection& connection);
// The same rule on the setting's text.
std::set<std::string> parse_imei_blacklist(std::string_view text);

}  // namespace pos::checkout
