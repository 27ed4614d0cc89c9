// The lock wrapper of the restaurant order operations: one operation on the
// connection under the database lock, the lock released when it returns.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include "db/connection.hpp"
#include "db/database.hpp"
#include "restaurant/order_records.hpp"

namespace pos::restaurant {

// Takes the connection (one lock site for every order operation, so busy
// texts and slow-lock reports all point here), runs `operation` with it and
// the arguments, and answers the operation's result. When the lock cannot be
// had the operation does not run and the lock failure's text is the answer.
template <class Operation, class... Args>
auto with_db_lock(const db::Database& database, Operation&& operation, Args&&... args)
    -> std::invoke_result_t<Operation, db::Connection&, Args...> {
  auto guard = database.conn();
  if (!guard) return std::unexpected(RestaurantError(guard.error().message));
  return std::invoke(std::forward<Operation>(operation), **guard, std::forward<Args>(args)...);
}

}  // namespace pos::restaurant
