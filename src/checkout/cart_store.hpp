// The scanner carts of the running program: one cart per device id, held in
// memory only, behind one read/write lock that the cart commands, the cart
// checkout and the scanner service share. Nothing of it is stored.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>

#include "catalog/product_record.hpp"
#include "checkout/shopping_cart.hpp"

namespace pos::checkout {

using CartMap = std::map<std::string, ShoppingCart>;

class CartStore {
 public:
  // A copy of every cart, taken under the read lock.
  CartMap snapshot() const {
    std::shared_lock lock(mutex_);
    return carts_;
  }

  // Runs `change` on the map under the write lock and answers what it
  // answers. A change must keep every cart's total current before it returns.
  template <class Change>
  auto write(Change&& change) {
    std::unique_lock lock(mutex_);
    return std::forward<Change>(change)(carts_);
  }

 private:
  mutable std::shared_mutex mutex_;
  CartMap carts_;
};

// The one map of this program run, created empty on first use.
CartStore& shopping_carts();

// A checkout scan of a product that the catalogue found: into the cart of
// `device_id` (made empty first when the device has none). `announce` runs
// before the lock is released, so notices go out in the order of the changes.
void scan_into_cart(CartStore& carts, const std::string& device_id, const catalog::Product& product,
                    const std::function<void()>& announce = {});

}  // namespace pos::checkout
