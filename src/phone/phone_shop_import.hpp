// The nine family steps of the phone-shop import and the quarantine writer
// they share. Each step adds one to its counter per inserted row.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

namespace pos::phone {

struct PhoneShopImportCounts {
  std::int64_t intakes = 0;
  std::int64_t repairs = 0;
  std::int64_t technicians = 0;
  std::int64_t bom = 0;
  std::int64_t loaners = 0;
  std::int64_t rma = 0;
  std::int64_t appointments = 0;
  std::int64_t stock = 0;
  std::int64_t contracts = 0;
};

// Runs the nine families in their fixed order.
Result<void> import_legacy_phone_shop_records(db::Connection& connection, PhoneShopImportCounts& counts);

Result<void> quarantine_phone_shop_record(db::Connection& connection, std::string_view source_key,
                                          std::optional<std::int64_t> source_index, std::string_view raw_json,
                                          std::string_view error);
Result<void> quarantine_phone_shop_value(db::Connection& connection, std::string_view source_key,
                                         std::optional<std::int64_t> source_index, const json::Value& value,
                                         std::string_view error);

}  // namespace pos::phone
