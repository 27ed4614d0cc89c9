#include "checkout/imei_blacklist.hpp"

#include "db/statement.hpp"
#include "electronics/identity_keys.hpp"
#include "json/json.hpp"

namespace pos::checkout {

std::set<std::string> parse_imei_blacklist(std::string_view text) {
  std::set<std::string> digits;
  auto parsed = json::parse_json_value_text(text);
  if (!parsed || !parsed->is_array()) return digits;
  for (const auto& element : parsed->as_array()) {
    if (!element.is_object()) continue;
    const json::Value* imei = element.get("imei");
    if (imei == nullptr || !imei->is_string()) continue;
    std::string key = electronics::normalize_imei(imei->as_string());
    if (!key.empty()) digits.insert(std::move(key));
  }
  return digits;
}

Result<std::set<std::string>> load_imei_blacklist(db::Connection& connection) {
  auto value = TRY(db::query_optional_row(connection,
                                          "SELECT value FROM settings WHERE key = 'phoneShop_imei_blacklist'", {},
                                          [](const db::Row& row) { return row.get_value(0); }));
  // A value that is not text is as unreadable as text that is not JSON.
  const auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
  if (text == nullptr) return std::set<std::string>();
  return parse_imei_blacklist(*text);
}

}  // namespace pos::checkout
