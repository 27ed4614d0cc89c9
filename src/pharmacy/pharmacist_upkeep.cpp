#include "pharmacy/pharmacist_upkeep.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/time_text.hpp"
#include "db/statement.hpp"
#include "pharmacy/licence_key.hpp"
#include "pharmacy/pharmacist_pin.hpp"
#include "pharmacy/pin_attempts.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kPlainPins =
    "SELECT id, pin_hash FROM pharmacists WHERE pin_hash GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]'";
constexpr std::string_view kStoreHash =
    "UPDATE pharmacists SET pin_hash = ?1, updated_at = ?2 WHERE id = ?3 AND pin_hash = ?4";
constexpr std::string_view kClearCodes =
    "UPDATE pharmacists SET authorization_code = NULL "
    "WHERE authorization_code IS NOT NULL AND substr(authorization_code, 1, 7) != '$argon2'";

}  // namespace

Result<void> ensure_pharmacist_registry(db::Connection& connection) {
  TRY(ensure_pin_attempts_table(connection));
  TRY(register_licence_key_function(connection));

  std::vector<std::pair<std::int64_t, std::string>> plain;
  TRY(db::for_each_row(connection, kPlainPins, {}, [&](const db::Row& row) -> Result<void> {
    plain.emplace_back(TRY(row.get_int64(0)), TRY(row.get_text(1)));
    return {};
  }));
  for (const auto& [id, pin] : plain) {
    if (!is_six_digit_code(pin)) continue;
    const std::string hash = TRY(hash_pharmacist_pin(pin));
    TRY(db::conn_execute(connection, kStoreHash, {hash, rfc3339_utc_now(), id, pin}));
  }
  TRY(db::conn_execute_no_params(connection, kClearCodes));
  return {};
}

}  // namespace pos::pharmacy
