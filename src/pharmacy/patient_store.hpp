// The patient register: save, search, read one, hide. Patients are never
// removed; a hidden one keeps its code reserved.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/patient_record.hpp"

namespace pos::pharmacy {

// Inserts a patient (no id) or rewrites the patient with that id; answers the
// row id. A new patient with an empty code gets "P-" and one more than the
// highest number behind "P-" over every row, hidden ones included.
Result<std::int64_t> db_upsert_patient(db::Database& db, const Patient& patient,
                                       std::chrono::system_clock::time_point now);

// Visible patients, newest first. A query that is blank after trimming lists
// everyone; otherwise it matches name, code, phone, e-mail or national id
// (LIKE, so "%" and "_" are wildcards). Limit 100 and offset 0 by default.
Result<std::vector<Patient>> db_list_patients(db::Database& db, const std::optional<std::string>& query,
                                              std::optional<std::int64_t> limit, std::optional<std::int64_t> offset);

// The visible patient with that id, or none.
Result<std::optional<Patient>> db_get_patient(db::Database& db, std::int64_t id);

// Hides the patient; hiding twice is fine, an unknown id is refused.
Result<void> db_soft_delete_patient(db::Database& db, std::int64_t id);

}  // namespace pos::pharmacy
