// Ties a deal's phone line to a registered handset after the deal was made,
// filling or confirming the line's barcode from the registration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/value.hpp"
#include "phone/deals/phone_deal_work.hpp"

namespace pos::phone {

struct LineLinkInput {
  std::string deal_id;
  std::string line_id;
  std::int64_t phone_register_id = 0;
  std::optional<std::string> product_barcode;
  std::int64_t expected_version = 0;
};

// Answers the deal's detail record; the deal's version and the line's rise by one.
Result<json::Value> link_deal_line_phone(DealWork& work, const LineLinkInput& input);

}  // namespace pos::phone
