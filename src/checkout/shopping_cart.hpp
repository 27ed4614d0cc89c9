// The cart a scanner device fills at the till, as the window receives it. A
// line keeps a copy of the whole product record taken at the first scan, so a
// later catalogue change does not reach a cart already filled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/product_record.hpp"
#include "json/json.hpp"

namespace pos::checkout {

struct CartItem {
  catalog::Product product;
  std::int32_t quantity = 0;
  // Replaces the product's price for this line.
  std::optional<double> custom_price;

  double unit_price() const { return custom_price.value_or(product.price); }

  friend bool operator==(const CartItem&, const CartItem&) = default;
};
POS_RECORD(CartItem, "CartItem",
           field("product", &CartItem::product, required),
           field("quantity", &CartItem::quantity, required),
           field("custom_price", &CartItem::custom_price, optional));

struct ShoppingCart {
  std::string device_id;
  std::vector<CartItem> items;
  // Not finite is written null, like every real of the answers.
  double total = 0.0;

  friend bool operator==(const ShoppingCart&, const ShoppingCart&) = default;
};
POS_RECORD(ShoppingCart, "ShoppingCart",
           field("device_id", &ShoppingCart::device_id, required),
           field("items", &ShoppingCart::items, required),
           field("total", &ShoppingCart::total, required));

// The sum, in line order, of quantity × effective unit price.
double cart_total(const std::vector<CartItem>& items);

// A scan: raises the first line of the product's barcode by one, or appends
// a line of one unit; the total follows.
void add_scanned_product(ShoppingCart& cart, const catalog::Product& product);
// Removes every line of `barcode` (none is not an error); the total follows.
void remove_lines(ShoppingCart& cart, std::string_view barcode);
// The first line of `barcode`, or nullptr. Barcodes compare byte for byte.
CartItem* find_line(ShoppingCart& cart, std::string_view barcode);

}  // namespace pos::checkout
