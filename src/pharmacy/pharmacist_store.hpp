// Reading pharmacist profiles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "pharmacy/records.hpp"

namespace pos::pharmacy {

// Active at checkout: the profile is active and, when it has a staff
// account, that account exists and is active.
bool is_active_at_checkout(const Pharmacist& pharmacist);

// The profile as every answer carries it: no PIN hash, no authorization code.
Pharmacist redacted(Pharmacist pharmacist);

// The twelve columns of the profile query, in field order.
Result<Pharmacist> pharmacist_from_row(const db::Row& row);

// The profile of that id with its staff account's name and flag; none when
// no profile has the id. One short hold of the connection, no transaction.
// Unredacted: for the core's own use.
Result<std::optional<Pharmacist>> get_pharmacist(const db::Database& db, std::int64_t pharmacist_id);
Result<std::optional<Pharmacist>> get_pharmacist_on(db::Connection& connection, std::int64_t pharmacist_id);

// The profiles whose licence key equals the key of `licence`, oldest first.
Result<std::vector<Pharmacist>> pharmacists_with_licence_on(db::Connection& connection, std::string_view licence);

// The first profile under the licence key, redacted; none when no profile has it.
Result<std::optional<Pharmacist>> db_get_pharmacist_by_license(const db::Database& db, std::string_view licence);

// Every profile (or only those with is_active = 1) ordered by the staff
// account's name, else the profile's; redacted.
Result<std::vector<Pharmacist>> db_list_pharmacists(const db::Database& db, bool include_inactive);

// True when a sale or a controlled-substance log entry names the profile.
Result<bool> count_pharmacist_references(db::Connection& connection, std::int64_t pharmacist_id);

// The signed-in user's own active profile that needs no code each time, with
// an active staff account; redacted. None otherwise.
Result<std::optional<Pharmacist>> db_session_pharmacist_for_checkout(const db::Database& db, std::int64_t user_id);

// Whether the profile may be named at checkout at all (unknown id: false).
Result<bool> pharmacist_checkout_status(const db::Database& db, std::int64_t pharmacist_id);

}  // namespace pos::pharmacy
