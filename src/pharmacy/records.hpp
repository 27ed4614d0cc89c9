// The pharmacist profile: one row of `pharmacists`, attached to a staff
// account (`users`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::pharmacy {

// `pin_hash` and `authorization_code` are secrets: answers empty the one and
// drop the other before a profile leaves the core.
struct Pharmacist {
  std::optional<std::int64_t> id;
  std::string full_name;
  std::string license_number;
  std::string pin_hash;
  std::optional<std::string> authorization_code;
  std::int32_t is_active = 1;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
  std::optional<std::int64_t> user_id;
  std::int32_t require_code_each_time = 1;
  std::optional<std::string> staff_name;    // users.name of the staff account
  std::optional<std::int32_t> staff_active;  // users.active; none without an account row

  friend bool operator==(const Pharmacist&, const Pharmacist&) = default;
};
POS_RECORD(Pharmacist, "Pharmacist",
           field("id", &Pharmacist::id, optional),
           field("full_name", &Pharmacist::full_name, required).alias("fullName"),
           field("license_number", &Pharmacist::license_number, required).alias("licenseNumber"),
           field("pin_hash", &Pharmacist::pin_hash, default_value).alias("pinHash"),
           field("authorization_code", &Pharmacist::authorization_code, default_value),
           field("is_active", &Pharmacist::is_active, required).alias("isActive"),
           field("created_at", &Pharmacist::created_at, optional),
           field("updated_at", &Pharmacist::updated_at, optional),
           field("user_id", &Pharmacist::user_id, default_value).alias("userId"),
           field("require_code_each_time", &Pharmacist::require_code_each_time, defaulted(1))
               .alias("requireCodeEachTime"),
           field("staff_name", &Pharmacist::staff_name, default_value),
           field("staff_active", &Pharmacist::staff_active, default_value));

}  // namespace pos::pharmacy
