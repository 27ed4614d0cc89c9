// The registration rows themselves: the identifier checks every writer runs,
// editing a registration and deleting one softly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/db_error.hpp"
#include "db/database.hpp"
#include "phone/phone_registration_input.hpp"

namespace pos::phone {

// The registration (soft-deleted ones included) other than `except` whose
// `imei` or `imei2` is `imei`; none for a blank text.
Result<std::optional<std::int64_t>> find_imei_holder(db::Connection& connection, std::string_view imei,
                                                     std::optional<std::int64_t> except = std::nullopt);
// The same for `serial_number`.
Result<std::optional<std::int64_t>> find_serial_holder(db::Connection& connection, std::string_view serial,
                                                       std::optional<std::int64_t> except = std::nullopt);

// Refuses identifiers (already trimmed) that another registration holds:
// "DUPLICATE_IMEI:<id>", "DUPLICATE_IMEI_IN_INPUT" (both IMEIs equal),
// "DUPLICATE_SERIAL:<id>", each behind "Invalid parameter name: ".
Result<void> check_identifiers_free(db::Connection& connection, std::string_view imei, std::string_view imei2,
                                    std::string_view serial, std::optional<std::int64_t> except = std::nullopt);

// Rewrites the 22 described columns (identifiers stored trimmed) after the
// identifier checks against the other rows; "Phone registration not found"
// when no row has the id.
Result<void> db_phone_register_update(const db::Database& database, std::int64_t id,
                                      const PhoneRegistrationInput& input);

// Marks the row deleted now, by `actor`, with the reason ("No reason
// provided" when absent); "Phone registration not found" when no row has the
// id.
Result<void> db_phone_register_delete(const db::Database& database, std::int64_t id, std::string_view actor,
                                      std::optional<std::string> reason);

// "Phone registration not found", the bare refusal of every operation that
// names a registration that is not there.
std::unexpected<db::DbError> registration_not_found();

}  // namespace pos::phone
