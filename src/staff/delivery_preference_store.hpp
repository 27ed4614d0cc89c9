// Per signal type: whether its messages show in the application and whether
// its owner alerts may go to the owner's phone (table `signal_delivery_prefs`;
// a type without a row is in-app on, phone off).
#pragma once

#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::staff {

struct SignalDeliveryPref {
  bool in_app = true;
  bool mobile = false;
};

// Any text; an unknown type answers the defaults.
Result<SignalDeliveryPref> db_get_signal_delivery_pref(db::Database& db, std::string_view signal_type);
Result<void> db_set_signal_delivery_pref(db::Database& db, std::string_view signal_type, bool in_app, bool mobile);
// Stored rows only, by signal type.
Result<std::vector<json::Value>> db_list_signal_delivery_prefs(db::Database& db);

}  // namespace pos::staff
