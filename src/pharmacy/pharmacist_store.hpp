// Reading pharmacist profiles.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "pharmacy/records.hpp"

namespace pos::pharmacy {

// Active at checkout: the profile is active and, when it has a staff
// account, that account exists and is active.
bool is_active_at_checkout(const Pharmacist& pharmacist);

// The twelve columns of the profile query, in field order.
Result<Pharmacist> pharmacist_from_row(const db::Row& row);

// The profile of that id with its staff account's name and flag; none when
// no profile has the id. One short hold of the connection, no transaction.
Result<std::optional<Pharmacist>> get_pharmacist(const db::Database& db, std::int64_t pharmacist_id);

}  // namespace pos::pharmacy
