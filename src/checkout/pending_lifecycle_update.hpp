// A sold phone or serialised item whose register update is still to apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::checkout {

struct PendingLifecycleUpdate {
  std::int64_t id = 0;
  std::int64_t sale_id = 0;
  std::optional<std::int64_t> phone_registration_id;
  std::optional<std::string> barcode;
  std::optional<std::string> serial_number;
  std::optional<std::string> imei;
  std::string sold_at;

  friend bool operator==(const PendingLifecycleUpdate&, const PendingLifecycleUpdate&) = default;
};
POS_RECORD(PendingLifecycleUpdate, "PendingLifecycleUpdate",
           field("id", &PendingLifecycleUpdate::id, required),
           field("sale_id", &PendingLifecycleUpdate::sale_id, required),
           field("phone_registration_id", &PendingLifecycleUpdate::phone_registration_id, optional),
           field("barcode", &PendingLifecycleUpdate::barcode, optional),
           field("serial_number", &PendingLifecycleUpdate::serial_number, optional),
           field("imei", &PendingLifecycleUpdate::imei, optional),
           field("sold_at", &PendingLifecycleUpdate::sold_at, required));

}  // namespace pos::checkout
