// Parts donors: handsets bought only to be taken apart. A donor is an
// ordinary registration marked `acquired_for_parts`, without a product; it
// waits in the donor list until a teardown takes it, or goes back to its
// seller (a soft deletion).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "json/value.hpp"
#include "phone/phone_registration_input.hpp"

namespace pos::phone {

// Registers the donor and marks it in one transaction, so no handset bought
// for parts is ever left looking like stock for sale; answers the
// registration id. `actor` is the signed-in user's name.
Result<std::int64_t> db_phone_donor_create(db::Database& db, const PhoneRegistrationInput& input,
                                           std::string_view actor, std::chrono::system_clock::time_point now);

// Live donors without a standing teardown, newest first, at most max(limit, 1).
Result<json::Value> db_phone_donor_list(db::Database& db, std::int64_t limit);

// Gives a donor back to its seller: deleted by `actor` (the signed-in user)
// for `reason` ("Returned to seller" when blank). A donor already returned
// is left as it is.
Result<void> db_phone_donor_return(db::Database& db, std::int64_t registration_id, std::string_view actor,
                                   const std::optional<std::string>& reason);

}  // namespace pos::phone
