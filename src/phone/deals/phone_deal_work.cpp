#include "phone/deals/phone_deal_work.hpp"

#include "base/time_text.hpp"
#include "phone/legacy_json.hpp"

namespace pos::phone {

std::string new_phone_deal_id(std::string_view prefix, std::chrono::system_clock::time_point at) {
  return new_prefixed_hex_id(prefix, at);
}

std::chrono::system_clock::time_point DealWork::now() const {
  return clock ? clock() : std::chrono::system_clock::now();
}

std::string DealWork::now_text() const { return rfc3339_utc(now()); }

std::string DealWork::new_id(std::string_view prefix) const { return new_phone_deal_id(prefix, now()); }

}  // namespace pos::phone
