// The one company profile: read (or the built-in one while the table has no
// row), stored as given, and the advice on its two numeric identifiers.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "commercial/setup_records.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "json/value.hpp"

namespace pos::commercial {

// The profile on a connection the caller holds.
Result<MoroccanCompanyProfile> read_company_profile(db::Connection& conn);
Result<MoroccanCompanyProfile> db_get_company_profile(db::Database& db);
Result<void> db_save_company_profile(db::Database& db, const MoroccanCompanyProfile& profile);

// {"ice_hint", "ice_valid", "if_hint", "if_valid"}: a pure check.
json::Value validate_company_identity(std::string_view ice, std::string_view if_number);

// ASCII digits only, `min` to `max` of them.
bool is_digit_text(std::string_view text, std::size_t min, std::size_t max);

}  // namespace pos::commercial
