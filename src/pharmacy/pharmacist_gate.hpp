// Whether the pharmacist a checkout names may sign for the sale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/pharmacist_verifications.hpp"

namespace pos::pharmacy {

// None when no pharmacist is named. Otherwise the pharmacist's licence
// number when the profile (and its staff account) is active and either this
// verifier verified the PIN within the window, or it is the acting user's own
// profile that needs no code each time. Refusals: "Pharmacist not found",
// "Pharmacist is inactive", "Pharmacist authorization is missing".
Result<std::optional<std::string>> check_pharmacist_authorization(
    const db::Database& db, std::int64_t acting_user_id, std::optional<std::int64_t> pharmacist_id,
    const PinVerifier& verifier, PharmacistVerifications& verifications = pharmacist_verifications());

// The window's checkout: the verifier is the signed-in user.
Result<std::optional<std::string>> check_pharmacist_authorization(const db::Database& db, std::int64_t acting_user_id,
                                                                  std::optional<std::int64_t> pharmacist_id);

}  // namespace pos::pharmacy
