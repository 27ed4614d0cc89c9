// The owner's approval that an expense write may need: the shop's "expense"
// policy decides, for employees who hold both "remote_approvals.request" and
// "remote_approvals.expenses"; administrators never need one. It is built
// with the commands (it asks the guards' permission rule).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/command_context.hpp"
#include "db/database.hpp"

namespace pos::register_shifts {

// None when no approval is needed (any `approval_id` is then left alone);
// otherwise the approved request for `cents` and `payload`, now marked
// 'executing'. "Approval policy was not found" without the policy row,
// "REMOTE_APPROVAL_REQUIRED" without an id (or a blank one),
// "REMOTE_APPROVAL_INVALID" for one that does not match or is not usable.
Result<std::optional<std::string>> claim_expense_approval(db::Database& db, const commands::SessionUser& user,
                                                          const std::optional<std::string>& approval_id,
                                                          std::int64_t cents, std::string_view payload,
                                                          std::chrono::system_clock::time_point now);

}  // namespace pos::register_shifts
