// The one form under which pharmacist licence numbers are compared: the text
// trimmed of Unicode white space and upper-cased by ICU's full Unicode rules
// ("ß" becomes "SS"), the same on the caller's side and on the column's.
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::pharmacy {

std::string licence_key(std::string_view licence);

// The SQL function that folds a column the same way: pharmacy_licence_key(text).
inline constexpr std::string_view kLicenceKeySql = "pharmacy_licence_key";

// Registers pharmacy_licence_key on the connection (once at start-up; a
// second registration would expire the connection's prepared statements).
Result<void> register_licence_key_function(db::Connection& connection);

// Runs `query`; when the connection does not know the function yet (a handle
// opened without the start-up steps), registers it and runs `query` again.
template <class Query>
auto with_licence_key_function(db::Connection& connection, Query&& query) -> decltype(query()) {
  auto result = query();
  if (result || result.error().message.find(kLicenceKeySql) == std::string::npos) return result;
  TRY(register_licence_key_function(connection));
  return query();
}

}  // namespace pos::pharmacy
