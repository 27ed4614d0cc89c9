#include "register/expense_approval.hpp"

#include "commands/guards.hpp"
#include "db/statement.hpp"
#include "history/remote_approvals.hpp"

namespace pos::register_shifts {
namespace {

struct ExpensePolicy {
  bool enabled = false;
  std::int64_t min_amount_cents = 0;
};

// The policy row is looked up before the role: a shop without it refuses
// the write even for an administrator.
Result<ExpensePolicy> load_expense_policy(db::Database& db) {
  auto guard = TRY(db.conn());
  const auto policy = TRY(db::query_optional_row(
      *guard, "SELECT enabled, min_amount_cents FROM remote_approval_policies WHERE action = 'expense'", {},
      [](const db::Row& row) -> Result<ExpensePolicy> {
        return ExpensePolicy{TRY(row.get_bool(0)), TRY(row.get_int64(1))};
      }));
  if (!policy) return fail("Approval policy was not found");
  return *policy;
}

Result<bool> expense_policy_applies(db::Database& db, const commands::SessionUser& user, std::int64_t cents) {
  const auto policy = TRY(load_expense_policy(db));
  if (user.role == "admin") return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.request"))) return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.expenses"))) return false;
  return policy.enabled && (policy.min_amount_cents <= 0 || cents >= policy.min_amount_cents);
}

}  // namespace

Result<std::optional<std::string>> claim_expense_approval(db::Database& db, const commands::SessionUser& user,
                                                          const std::optional<std::string>& approval_id,
                                                          std::int64_t cents, std::string_view payload,
                                                          std::chrono::system_clock::time_point now) {
  if (!TRY(expense_policy_applies(db, user, cents))) return std::optional<std::string>();
  const history::ApprovalClaim claim{user.id, "expense", cents, cents, std::string(payload)};
  TRY(history::find_usable_approval(db, approval_id, claim, now));
  TRY(history::mark_approval_executing(db, *approval_id, now));
  return approval_id;
}

}  // namespace pos::register_shifts
