#include "sales/sale_deletion_approval.hpp"

#include <limits>

#include <fmt/format.h>

#include "commands/guards.hpp"
#include "db/statement.hpp"
#include "history/remote_approvals.hpp"

namespace pos::sales {
namespace {

struct SaleVoidPolicy {
  bool enabled = false;
  std::int64_t min_amount_cents = 0;
};

Result<SaleVoidPolicy> load_sale_void_policy(db::Database& db) {
  auto guard = TRY(db.conn());
  const auto policy = TRY(db::query_optional_row(
      *guard, "SELECT enabled, min_amount_cents FROM remote_approval_policies WHERE action = 'sale_void'", {},
      [](const db::Row& row) -> Result<SaleVoidPolicy> {
        return SaleVoidPolicy{TRY(row.get_bool(0)), TRY(row.get_int64(1))};
      }));
  if (!policy) return fail("Approval policy was not found");
  return *policy;
}

Result<bool> sale_void_policy_applies(db::Database& db, const commands::SessionUser& user, std::int64_t amount_cents) {
  const auto policy = TRY(load_sale_void_policy(db));
  if (user.role == "admin") return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.request"))) return false;
  if (!TRY(commands::role_has_permission(db, user.id, user.role, "remote_approvals.sale_void"))) return false;
  return policy.enabled && (policy.min_amount_cents <= 0 || amount_cents >= policy.min_amount_cents);
}

}  // namespace

Result<std::optional<std::string>> claim_sale_void_approval(db::Database& db, const commands::SessionUser& user,
                                                            const std::optional<std::string>& approval_id,
                                                            std::int64_t sale_id, std::int64_t total_cents,
                                                            std::chrono::system_clock::time_point now) {
  const std::int64_t amount = total_cents == std::numeric_limits<std::int64_t>::min()
                                  ? std::numeric_limits<std::int64_t>::max()
                                  : (total_cents < 0 ? -total_cents : total_cents);
  if (!TRY(sale_void_policy_applies(db, user, amount))) return std::optional<std::string>();
  const history::ApprovalClaim claim{user.id, "sale_void", amount, amount, fmt::format("{}:{}", sale_id, total_cents)};
  TRY(history::find_usable_approval(db, approval_id, claim, now));
  TRY(history::mark_approval_executing(db, *approval_id, now));
  return approval_id;
}

}  // namespace pos::sales
