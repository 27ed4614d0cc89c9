// Finding one item of the register by any of its identifiers.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// The record of the live item that `identifier` names (IMEI, serial, MAC,
// then exact product barcode), or null. A barcode that several live items
// share is refused rather than answered with one of them.
Result<json::Value> db_electronics_register_get_by_serial(db::Database& database, std::string_view identifier);

}  // namespace pos::electronics
