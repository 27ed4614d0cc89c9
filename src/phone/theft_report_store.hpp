// The shop's register of phones reported stolen or lost (table
// `phone_theft_reports`). Reports are filed "open", resolved later, and never
// deleted; the sale recorder refuses a handset whose IMEI an open report names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "phone/theft_report_record.hpp"

namespace pos::phone {

// Files the report and answers its id. The IMEI, second IMEI and serial
// number are stored trimmed; a blank IMEI is refused with "Invalid parameter
// name: theft report requires IMEI". An empty kind is stored as "theft", an
// empty state as "open"; `created_by` is the filing user, whatever the report
// carries. The report's id and resolution and time fields are not taken.
Result<std::int64_t> db_theft_report_add(db::Database& db, const PhoneTheftReport& report, std::int64_t created_by);

// Newest filing first; an absent or empty filter lists every report, any
// other text those whose state is exactly it.
Result<std::vector<PhoneTheftReport>> db_theft_report_list(db::Database& db,
                                                           const std::optional<std::string>& status_filter);

// Marks the report "resolved" now, replacing its notes (absent notes clear
// them). An id that names no report is refused with "Invalid parameter name:
// theft report not found".
Result<void> db_theft_report_resolve(db::Database& db, std::int64_t id, const std::optional<std::string>& notes);

// The reports whose IMEI or second IMEI is the trimmed IMEI, open ones first,
// each group newest first. A blank IMEI answers no reports without reading.
Result<std::vector<PhoneTheftReport>> db_theft_report_check_imei(db::Database& db, std::string_view imei);

}  // namespace pos::phone
