// Consumer credit applications (table `customer_credit_applications`):
// entered with a number and a risk score, then decided by an administrator.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "customers/credit_application_records.hpp"
#include "db/database.hpp"

namespace pos::customers {

// "CR-" and the sequence number, zero-filled to at least six digits.
std::string credit_application_number(std::int64_t sequence);

// Stores the application as "pending" with the next number (one more than
// the highest after "CR-", 1 for the first) and its risk score; answers the
// stored row. `created_by` is the user who entered it. A requested amount or
// term below 1 is "Invalid parameter name: amount and term must be > 0" and
// uses up no number.
Result<CreditApplicationRecord> db_credit_application_create(db::Database& db, const CreditApplicationInput& input,
                                                              std::optional<std::int64_t> created_by);

// Newest first; a filter that is absent or empty lists every application,
// any other text those whose decision is exactly it.
Result<std::vector<CreditApplicationRecord>> db_credit_application_list(db::Database& db,
                                                                        const std::optional<std::string>& decision);

// An unknown id is "Query returned no rows".
Result<CreditApplicationRecord> db_credit_application_get(db::Database& db, std::int64_t id);

// Replaces the decision, its reason and approved terms (absent values store
// null) and stamps `decided_by`, `decided_at` and `updated_at`; answers the
// stored row. A decision other than "pending", "needs_more_info", "approved"
// and "rejected" is "Invalid parameter name: invalid decision '<text>'"; an
// unknown id is "Query returned no rows".
Result<CreditApplicationRecord> db_credit_application_decide(db::Database& db, std::int64_t id,
                                                             const CreditDecisionInput& decision,
                                                             std::optional<std::int64_t> decided_by,
                                                             std::chrono::system_clock::time_point now);

}  // namespace pos::customers
