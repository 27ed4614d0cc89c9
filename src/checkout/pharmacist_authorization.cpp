#include "checkout/pharmacist_authorization.hpp"

#include <map>
#include <mutex>

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::checkout {
namespace {

constexpr auto kVerificationLifetime = std::chrono::seconds(43'200);

std::mutex verifications_mutex;
std::map<std::int64_t, std::chrono::steady_clock::time_point> verifications;

bool verified_recently(std::int64_t pharmacist_id) {
  std::lock_guard lock(verifications_mutex);
  const auto found = verifications.find(pharmacist_id);
  if (found == verifications.end()) return false;
  if (std::chrono::steady_clock::now() - found->second < kVerificationLifetime) return true;
  verifications.erase(found);
  return false;
}

struct PharmacistProfile {
  bool active = false;
  std::optional<std::int64_t> user_id;
  std::optional<bool> staff_active;
  bool require_code_each_time = true;
  std::optional<std::string> license_number;
};

std::unexpected<Error> refuse(std::string_view message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

}  // namespace

void remember_pharmacist_verification(std::int64_t pharmacist_id, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(verifications_mutex);
  verifications[pharmacist_id] = at;
}

Result<std::optional<std::string>> check_pharmacist_authorization(db::Database& db, std::int64_t acting_user_id,
                                                                  std::optional<std::int64_t> pharmacist_id) {
  if (!pharmacist_id) return std::optional<std::string>{};
  const bool verified = verified_recently(*pharmacist_id);
  auto guard = TRY(db.conn());
  const auto profile = TRY(db::query_optional_row(
      *guard,
      "SELECT p.is_active, p.user_id, u.active, COALESCE(p.require_code_each_time, 1), p.license_number "
      "FROM pharmacists p LEFT JOIN users u ON u.id = p.user_id WHERE p.id = ?1",
      {*pharmacist_id}, [](const db::Row& row) -> Result<PharmacistProfile> {
        return PharmacistProfile{TRY(row.get_int64(0)) == 1, TRY(row.get_optional_int64(1)),
                                 TRY(row.get_optional_bool(2)), TRY(row.get_int64(3)) != 0,
                                 TRY(row.get_optional_text(4))};
      }));
  if (!profile) return refuse("Pharmacist not found");
  if (!profile->active) return refuse("Pharmacist is inactive");
  bool may_sign = verified;
  if (profile->user_id) {
    if (!profile->staff_active.value_or(false)) return refuse("Pharmacist is inactive");
    if (acting_user_id == *profile->user_id && !profile->require_code_each_time) may_sign = true;
  }
  if (!may_sign) return refuse("Pharmacist authorization is missing");
  return profile->license_number;
}

}  // namespace pos::checkout
