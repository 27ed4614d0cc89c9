// Tables of the education centre (students, guardians, groups, schedule
// slots, enrolments, sessions, attendance, charges, payments and their
// allocations, receipt sequences, idempotency, import batches, wait list)
// and the steps that bring older copies up to date.
#pragma once

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::education {

// Creates the tables and indexes, seeds the "teacher" role and its
// permissions, then runs the billing, guardian-payment and session-edit
// steps. Safe to run again.
Result<void> migrate_education_center(db::Connection& connection);
// billing_period_key and next_charge_date with their backfills and indexes.
Result<void> migrate_education_billing_periods(db::Connection& connection);
// education_payments.guardian_id and its index.
Result<void> migrate_education_guardian_payments(db::Connection& connection);
// Student pipeline columns and the group wait list.
Result<void> migrate_education_pipeline(db::Connection& connection);
// education_sessions.cancellation_reason.
Result<void> migrate_education_session_edits(db::Connection& connection);

}  // namespace pos::education
