// The open bills of the dining room kept on the sales table: a sale left
// unpaid is a counter order; every unpaid sale with one table number text
// forms that table's bill.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/kitchen_order_records.hpp"

namespace pos::restaurant {

// The unpaid sale `order_id` with its lines (a NULL kitchen status reads
// "pending"); else, without an id, the table's unpaid sales merged into one
// bill (see merge_table_bill; a NULL kitchen status reads "completed").
// None when nothing unpaid matches or neither key is given.
Result<std::optional<KitchenOrder>> db_get_unpaid_restaurant_order(db::Database& db,
                                                                   std::optional<std::int64_t> order_id,
                                                                   const std::optional<std::string>& table_number);

// The 200 newest unpaid sales, newest first, without their lines.
Result<std::vector<KitchenOrder>> db_get_all_unpaid_orders_summary(db::Database& db);

// One bill of a table's orders, oldest first: the first order's fields with
// every order's lines, the summed totals and item counts, and the notes
// joined with " | " when two or more orders carry some.
KitchenOrder merge_table_bill(std::vector<KitchenOrder> orders);

// The ids of the table's unpaid sales, lowest first.
Result<std::vector<std::int64_t>> select_unpaid_table_sale_ids(db::Connection& connection,
                                                               const std::string& table_number);

}  // namespace pos::restaurant
