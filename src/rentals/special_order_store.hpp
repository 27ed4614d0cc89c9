// Special orders of titles for customers: a work queue with ready orders
// first, each state stamped the first time an order enters it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "rentals/special_order_records.hpp"

namespace pos::rentals {

// Creates or (version-guarded) updates the order; `actor` is the acting
// user, the creator of a new order and the user of the audit entry. Answers
// the order as stored.
Result<BookstoreSpecialOrder> db_bookstore_save_special_order(db::Database& db, const BookstoreSpecialOrder& order,
                                                              std::string_view actor,
                                                              std::chrono::system_clock::time_point now);

struct SpecialOrderQuery {
  std::optional<std::string> status;
  std::optional<std::string> query;
  std::int64_t offset = 0;
  std::int64_t limit = 50;
};
Result<BookstoreSpecialOrderPage> db_bookstore_list_special_orders(db::Database& db, const SpecialOrderQuery& query);

}  // namespace pos::rentals
