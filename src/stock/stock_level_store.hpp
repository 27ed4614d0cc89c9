// Products that need attention because of their stock level: those at or
// below their minimum, and those in stock that have not sold for a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "catalog/product_record.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::stock {

// Every product whose stock is at or below its minimum, lowest stock first.
Result<std::vector<catalog::Product>> db_get_low_stock_products(db::Database& db);

// Every product in stock whose last sale (by barcode, any sale still on
// record) is older than `days` before `now`, never-sold ones first. Both
// sides of the comparison are UTC.
Result<json::Value> db_list_dead_stock(db::Database& db, std::int64_t days, std::chrono::system_clock::time_point now);

// Whole days from the stored last-sale time to `now`, fractions dropped; 0
// for a text that does not read as a time.
std::int64_t days_since_sale(std::string_view last_sale, std::chrono::system_clock::time_point now);

}  // namespace pos::stock
