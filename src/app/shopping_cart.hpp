// The cart the core keeps for one scanner device, as the window receives it.
// The line carries the full product record, written by the product's own
// writer, so the cart is declared over the product type: the catalogue's
// product record plugs in as `BasicShoppingCart<Product>` without this file
// knowing its fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::app {

template <class Product>
struct BasicCartItem {
  Product product;
  std::int32_t quantity = 0;
  // Replaces the product's price for this line.
  std::optional<double> custom_price;

  friend bool operator==(const BasicCartItem&, const BasicCartItem&) = default;
};

template <class Product>
struct BasicShoppingCart {
  std::string device_id;
  std::vector<BasicCartItem<Product>> items;
  // Not finite is written null, like every real of the answers.
  double total = 0.0;

  friend bool operator==(const BasicShoppingCart&, const BasicShoppingCart&) = default;
};

// The declarations POS_RECORD would write, once per product type.
template <class Product>
constexpr auto pos_describe_record(const BasicCartItem<Product>*) {
  using namespace ::pos::json::fields;
  using Item = BasicCartItem<Product>;
  return ::pos::json::make_record_def<Item>("CartItem", false,
                                            field("product", &Item::product, required),
                                            field("quantity", &Item::quantity, required),
                                            field("custom_price", &Item::custom_price, optional));
}

template <class Product>
constexpr auto pos_describe_record(const BasicShoppingCart<Product>*) {
  using namespace ::pos::json::fields;
  using Cart = BasicShoppingCart<Product>;
  return ::pos::json::make_record_def<Cart>("ShoppingCart", false,
                                            field("device_id", &Cart::device_id, required),
                                            field("items", &Cart::items, required),
                                            field("total", &Cart::total, required));
}

}  // namespace pos::app
