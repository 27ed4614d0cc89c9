// Warranty claims of register items: opening one moves the item to
// "warranty_claim" under its version; the claims of an item can be listed.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::electronics {

struct WarrantyClaimRequest {
  std::int64_t electronics_id = 0;
  std::string_view reason;
  std::string_view resolution;
  std::string_view status;  // "open" when blank
  std::int64_t expected_version = 0;
};

// Opens the claim as the signed-in user `user_id`/`user_name` and answers
// {"claim_id", "device", "electronics_id", "opened_at", "reason",
// "resolution", "status"} with the item's record after the change.
Result<json::Value> db_electronics_register_add_warranty_claim(db::Database& database,
                                                               const WarrantyClaimRequest& request,
                                                               std::int64_t user_id, std::string_view user_name);

// The item's claims, newest opening first; an unknown item has none.
Result<json::Value> db_electronics_register_list_warranty_claims(db::Database& database, std::int64_t electronics_id);

}  // namespace pos::electronics
