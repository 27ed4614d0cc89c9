// Bringing handsets into the register: one at a time (with its first
// acquisition cycle, optionally its product, and the trade-in credit owed to
// the seller) or many from a list (registration rows only).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "phone/phone_registration_input.hpp"

namespace pos::phone {

// The columns a registration works out from its input rather than copies.
struct DerivedRegistrationColumns {
  std::string raw_info_json;
  std::optional<std::int64_t> purchase_price_cents;
  std::string imei2;  // trimmed; "" when the device reported none
  std::string carrier_name;
  std::int64_t icloud_locked = 0;
  std::int64_t carrier_locked = 0;
  std::int64_t esim_supported = 0;
  std::int64_t is_refurbished = 0;
};
DerivedRegistrationColumns derive_registration_columns(const PhoneRegistrationInput& input);

// "Brand Model 128GB Colour" from the trimmed parts.
std::string handset_product_name(const PhoneRegistrationInput& input);

// Who registers and when: the signed-in user's name (recorded with a trade-in
// credit) and the time generated barcodes are made from.
struct RegistrationContext {
  std::string actor;
  std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// One handset, in one immediate transaction; answers the registration id.
// Refusals: "DUPLICATE_IMEI:<id>", "DUPLICATE_IMEI_IN_INPUT",
// "DUPLICATE_SERIAL:<id>", "INVALID_PRODUCT_BARCODE", "PRODUCT_BARCODE_EXISTS"
// (behind "Invalid parameter name: ").
Result<std::int64_t> db_phone_register_create(const db::Database& database, const PhoneRegistrationInput& input,
                                              const RegistrationContext& context = {});
// The same steps on the caller's connection, inside the caller's transaction
// (the parts-donor intake marks the new row in the same transaction).
Result<std::int64_t> register_phone_on(db::Connection& connection, const PhoneRegistrationInput& input,
                                       const RegistrationContext& context);

struct BatchRegistrationResult {
  std::int64_t inserted = 0;
  std::vector<std::pair<std::int64_t, std::string>> errors;  // input position, message
};
// Many handsets in one immediate transaction; a refused or failed input is
// listed and does not undo the others.
Result<BatchRegistrationResult> db_phone_register_batch_create(const db::Database& database,
                                                               const std::vector<PhoneRegistrationInput>& inputs,
                                                               const RegistrationContext& context = {});

}  // namespace pos::phone
