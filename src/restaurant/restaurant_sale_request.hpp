// What settling an unpaid counter order, or a whole table's bill, is given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "checkout/sale_request.hpp"

namespace pos::restaurant {

struct RestaurantSaleRequest {
  // The unpaid sale settled when no table number is given.
  std::int64_t sale_id = 0;
  // Settles every unpaid sale of this table instead.
  std::optional<std::string> table_number;
  // The payment in the checkout's own form: method, amounts, split tenders,
  // stored-value cards with their proofs, cashier, post-commit jobs, tax
  // snapshot and the data folder that checks a card's code. Its lines,
  // device and the other inputs of a new sale are not used: the lines were
  // written when the order was taken.
  checkout::SaleRequest payment;
};

}  // namespace pos::restaurant
