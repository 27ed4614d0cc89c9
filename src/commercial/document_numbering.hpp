// Printed document numbers: prefix from the company profile, the local year
// and a counter per kind and year (FAC-2025-00001).
#pragma once

#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commercial/commercial_ids.hpp"
#include "commercial/setup_records.hpp"
#include "db/connection.hpp"

namespace pos::commercial {

// The profile's prefix of `kind`, "DOC" for an unknown kind; used as stored.
std::string prefix_for_kind(const MoroccanCompanyProfile& profile, std::string_view kind);

// Draws the next number of `kind` in the local year of `now`. Runs inside the
// caller's transaction, so a failed save takes the draw back with it.
Result<std::string> next_document_number(db::Connection& conn, const MoroccanCompanyProfile& profile,
                                         std::string_view kind, TimePoint now);

}  // namespace pos::commercial
