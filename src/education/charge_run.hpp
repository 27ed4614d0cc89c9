// The charge run: monthly enrolments billed once per calendar month from
// their next charge date, per-session and per-hour enrolments billed once per
// held session. The preview only lists what is due; the generation inserts
// the charges and moves the monthly enrolments on, in one transaction.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "education/education_results.hpp"
#include "education/money_records.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// What is due on `as_of` (the caller holds the connection): first the
// monthly periods (by next charge date, then enrolment; at most 24 periods
// per enrolment, none after the as-of date or the group's end), then the held
// or completed sessions of session-billed enrolments (by date, start time,
// enrolment). A period or session already carrying a non-void charge of the
// enrolment is left out. Only reads.
Result<std::vector<EducationChargeRunCandidate>> collect_charge_run_candidates(db::Connection& connection,
                                                                                std::chrono::sys_days as_of);

// The candidates as a dry-run result; writes nothing, stores nothing.
Result<EducationChargeRunResult> db_education_preview_charge_run(db::Database& database, std::string_view as_of_date);

// Operation kind "charges.generate"; the whole result is stored under the key
// and a replay answers it unchanged. A dry run stores its answer and writes
// no charge and no audit row.
Result<EducationChargeRunResult> db_education_run_charge_generation(db::Database& database,
                                                                    const EducationChargeRunInput& input,
                                                                    const WriteContext& context);

}  // namespace pos::education
