// The owner's approval that a sale deletion may need: the shop's "sale_void"
// policy decides, for employees who hold both "remote_approvals.request" and
// "remote_approvals.sale_void"; administrators never need one.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "commands/command_context.hpp"
#include "db/database.hpp"

namespace pos::sales {

// None when no approval is needed; otherwise the approved request, matched
// on the absolute total in cents and "<sale id>:<total cents>", now marked
// 'executing'. "REMOTE_APPROVAL_REQUIRED" without an id (or a blank one),
// "REMOTE_APPROVAL_INVALID" for one that does not match or is not usable.
Result<std::optional<std::string>> claim_sale_void_approval(db::Database& db, const commands::SessionUser& user,
                                                            const std::optional<std::string>& approval_id,
                                                            std::int64_t sale_id, std::int64_t total_cents,
                                                            std::chrono::system_clock::time_point now);

}  // namespace pos::sales
