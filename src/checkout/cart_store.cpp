#include "checkout/cart_store.hpp"

namespace pos::checkout {

double cart_total(const std::vector<CartItem>& items) {
  double total = 0.0;
  for (const auto& item : items) total += static_cast<double>(item.quantity) * item.unit_price();
  return total;
}

CartItem* find_line(ShoppingCart& cart, std::string_view barcode) {
  for (auto& item : cart.items) {
    if (item.product.barcode == barcode) return &item;
  }
  return nullptr;
}

void add_scanned_product(ShoppingCart& cart, const catalog::Product& product) {
  if (auto* line = find_line(cart, product.barcode)) {
    ++line->quantity;
  } else {
    cart.items.push_back(CartItem{product, 1, std::nullopt});
  }
  cart.total = cart_total(cart.items);
}

void remove_lines(ShoppingCart& cart, std::string_view barcode) {
  std::erase_if(cart.items, [&](const CartItem& item) { return item.product.barcode == barcode; });
  cart.total = cart_total(cart.items);
}

CartStore& shopping_carts() {
  static CartStore carts;
  return carts;
}

void scan_into_cart(CartStore& carts, const std::string& device_id, const catalog::Product& product,
                    const std::function<void()>& announce) {
  carts.write([&](CartMap& map) {
    auto [entry, added] = map.try_emplace(device_id);
    if (added) entry->second.device_id = device_id;
    add_scanned_product(entry->second, product);
    if (announce) announce();
  });
}

}  // namespace pos::checkout
