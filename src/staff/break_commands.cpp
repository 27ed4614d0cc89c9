// Changing a shift's breaks, and the manager's review queue of changes that
// could not be checked.
#include <string>

#include "accounts/audit_log_store.hpp"
#include "base/log.hpp"
#include "commands/command_context.hpp"
#include "json/writer.hpp"
#include "staff/break_proposal_store.hpp"
#include "staff/break_review.hpp"
#include "staff/staff_hooks.hpp"
#include "staff/time_shift_clock.hpp"
#include "staff/time_shift_command_groups.hpp"
#include "staff/time_shift_store.hpp"
#include "db/value_helpers.hpp"

namespace pos::staff {
namespace {

using commands::CommandContext;
using commands::SessionUser;

// Only these two words decide, in any letter case. No character outside ASCII
// lower-cases into one of their letters, so ASCII lower-casing decides exactly
// as full Unicode lower-casing would.
Result<json::Value> update_shift_breaks(CommandContext& ctx) {
  const auto shift_id = TRY(ctx.arg<std::int64_t>("shiftId"));
  const auto breaks_json = TRY(ctx.arg<std::string>("breaksJson"));
  const SessionUser me = TRY(ctx.require_session());

  const auto owner = TRY(get_time_shift_user_id(ctx.db(), shift_id));
  if (!owner) return fail(std::string(kShiftNotFound), ErrorKind::NotFound);
  const bool own = *owner == me.id;
  TRY(ctx.require_permission(own ? kClockInOutKey : kManageKey));

  const Instant now = ctx.now();
  const auto times = get_time_shift_times(ctx.db(), shift_id);
  if (!times) {
    // The rules cannot be applied without the shift's times: a manager decides.
    TRY(queue_break_change_for_review(ctx.db(), shift_id, breaks_json, me.name,
                                      "validator_read_failure: " + times.error().message, now));
    return json::Value();
  }
  if (!*times) return fail(std::string(kShiftNotFound), ErrorKind::NotFound);
  if (own && (*times)->status != "active") TRY(ctx.require_permission(kManageKey));

  const auto outcome = TRY(apply_break_change(ctx.db(), shift_id, **times, breaks_json, me.name, now));
  if (outcome == BreakChangeOutcome::Applied) {
    if (const auto current_owner = TRY(get_time_shift_user_id(ctx.db(), shift_id)))
      evaluate_after_change(ctx.db(), *current_owner, me.name, "update_shift_breaks");
  }
  return json::Value();
}

Result<json::Value> list_pending_break_proposals(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::optional<std::int64_t>>("userId"));
  const auto include_resolved = TRY(ctx.arg<std::optional<bool>>("includeResolved"));
  const SessionUser me = TRY(ctx.require_session());
  if (!user_id || *user_id != me.id) TRY(ctx.require_permission(kManageKey));
  return db_list_pending_break_proposals(ctx.db(), user_id, include_resolved.value_or(false));
}

void audit_resolution(db::Database& db, std::int64_t proposal_id, std::string_view decision, std::string_view resolver,
                      Instant now) {
  accounts::AuditRow row;
  row.action = "time_clock.break_proposal_resolved";
  row.user = std::string(resolver);
  row.details = json::json_value_to_text(
      json::Value::object({{"decision", json::Value(decision)}, {"proposal_id", json::Value(proposal_id)}}));
  row.entity_type = "pending_break_proposals";
  row.entity_id = std::to_string(proposal_id);
  row.severity = "medium";
  const auto id = accounts::audit_entry_id("audit-break-resolve-", now, accounts::RandomPart::Decimal);
  if (auto written = accounts::db_add_audit_entry(db, id, row, now); !written)
    log::target("app_lib")->warn("Failed to write time_clock.break_proposal_resolved audit row for proposal_id={}: {}",
                                 proposal_id, written.error().message);
}

Result<json::Value> resolve_pending_break_proposal(CommandContext& ctx) {
  const auto proposal_id = TRY(ctx.arg<std::int64_t>("proposalId"));
  const auto decision = TRY(ctx.arg<std::string>("decision"));
  const SessionUser me = TRY(ctx.require_permission(kManageKey));
  const std::string d = db::ascii_lower(decision);
  const Instant now = ctx.now();
  if (d == "approved") {
    const std::int64_t shift_id = TRY(approve_break_proposal(ctx.db(), proposal_id, me.name, now));
    if (const auto owner = get_time_shift_user_id(ctx.db(), shift_id); owner && *owner)
      evaluate_after_change(ctx.db(), **owner, me.name, "resolve_pending_break_proposal");
  } else if (d == "rejected") {
    if (TRY(resolve_break_proposal(ctx.db(), proposal_id, d, me.name, now)) == 0)
      return fail(std::string(kProposalNotPending), ErrorKind::NotFound);
  } else {
    return fail("invalid_decision", ErrorKind::InvalidInput);
  }
  audit_resolution(ctx.db(), proposal_id, d, me.name, now);
  return json::Value();
}

}  // namespace

void register_break_commands(commands::CommandTable& table) {
  table.add("update_shift_breaks", update_shift_breaks);
  table.add("list_pending_break_proposals", list_pending_break_proposals);
  table.add("resolve_pending_break_proposal", resolve_pending_break_proposal);
}

}  // namespace pos::staff
