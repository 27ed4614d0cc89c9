// Saving and removing pharmacist profiles.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/records.hpp"

namespace pos::pharmacy {

// Creates (no id) or updates a profile and answers its id. The licence is
// stored as its licence key and must be free among the other profiles; a
// profile belongs to one staff account and carries that account's name. The
// PIN field takes six digits (hashed here), an Argon2id PHC string, or, on
// an update, nothing (the stored PIN stays). A new PIN leaves no readable
// authorization code. The "pharmacist.profile_created"/"_updated" audit row
// follows the write and never fails the save.
Result<std::int64_t> db_upsert_pharmacist(db::Database& db, const Pharmacist& record, const std::string& actor,
                                          std::chrono::system_clock::time_point now);

// Deactivates a profile that sales or the controlled-substance log name
// ("deactivated"), deletes it otherwise ("removed").
Result<std::string> db_remove_pharmacist_profile(db::Database& db, std::int64_t pharmacist_id,
                                                 const std::string& actor, std::chrono::system_clock::time_point now);

}  // namespace pos::pharmacy
