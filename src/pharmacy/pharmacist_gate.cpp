#include "pharmacy/pharmacist_gate.hpp"

#include "db/db_error.hpp"
#include "pharmacy/pharmacist_store.hpp"

namespace pos::pharmacy {

Result<std::optional<std::string>> check_pharmacist_authorization(const db::Database& db,
                                                                  std::int64_t acting_user_id,
                                                                  std::optional<std::int64_t> pharmacist_id,
                                                                  const PinVerifier& verifier,
                                                                  PharmacistVerifications& verifications) {
  if (!pharmacist_id) return std::optional<std::string>();
  // The register is consulted (and a stale entry dropped) before the profile
  // is read, and never while the connection is held.
  const bool verified = verifications.is_verified(*pharmacist_id, verifier);

  auto pharmacist = TRY(get_pharmacist(db, *pharmacist_id));
  if (!pharmacist) return std::unexpected(db::invalid_parameter_error("Pharmacist not found"));
  if (!is_active_at_checkout(*pharmacist)) return std::unexpected(db::invalid_parameter_error("Pharmacist is inactive"));

  const bool own_profile_without_code =
      pharmacist->user_id == acting_user_id && pharmacist->require_code_each_time == 0;
  if (!verified && !own_profile_without_code)
    return std::unexpected(db::invalid_parameter_error("Pharmacist authorization is missing"));
  return std::optional<std::string>(pharmacist->license_number);
}

Result<std::optional<std::string>> check_pharmacist_authorization(const db::Database& db, std::int64_t acting_user_id,
                                                                  std::optional<std::int64_t> pharmacist_id) {
  return check_pharmacist_authorization(db, acting_user_id, pharmacist_id, PinVerifier::window(acting_user_id));
}

}  // namespace pos::pharmacy
