#include "checkout/sale_phone_imeis.hpp"

#include "electronics/identity_keys.hpp"

namespace pos::checkout {

std::set<std::string> sale_phone_imeis(std::span<const json::Value> items) {
  std::set<std::string> imeis;
  for (const auto& item : items) {
    if (!item.is_object()) continue;
    const json::Value* imei = item.get("imei");
    if (imei == nullptr || !imei->is_string()) continue;
    std::string digits = electronics::normalize_imei(imei->as_string());
    if (!digits.empty()) imeis.insert(std::move(digits));
  }
  return imeis;
}

}  // namespace pos::checkout
