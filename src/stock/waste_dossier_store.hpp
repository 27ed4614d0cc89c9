// One product's losses in one place: its waste entries, its batches with their
// zones and suppliers, its inventory adjustments and how fast it sells.
#pragma once

#include <chrono>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

// {"barcode", "events" (100 newest waste entries), "batches" (in stock first,
// then by expiry), "adjustments" (50 newest), "daily_sales_rate" (units a day
// over the 90 days before `now`, three decimals)}. The barcode is taken as
// given. A row that cannot be read fails the dossier; only a failure of the
// sales rate falls back to 0.
Result<json::Value> db_get_product_waste_dossier(db::Database& db, const std::string& barcode,
                                                 std::chrono::system_clock::time_point now);

}  // namespace pos::stock
