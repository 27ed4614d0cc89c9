#include "staff/break_review.hpp"

#include <string>

#include "accounts/audit_log_store.hpp"
#include "base/log.hpp"
#include "json/writer.hpp"
#include "staff/break_proposal_store.hpp"
#include "staff/staff_hooks.hpp"

namespace pos::staff {
namespace {

auto app_log() { return log::target("app_lib"); }

}  // namespace

void audit_break_rejection(db::Database& db, std::int64_t shift_id, std::string_view actor,
                           std::string_view message, std::string_view breaks_json, Instant now) {
  accounts::AuditRow row;
  row.action = "time_clock.break_rejected";
  row.user = std::string(actor);
  row.details = json::json_value_to_text(json::Value::object({{"reason", json::Value(message)}}));
  row.entity_type = "time_shifts";
  row.entity_id = std::to_string(shift_id);
  row.new_value = std::string(breaks_json);
  row.severity = "medium";
  const auto id = accounts::audit_entry_id("audit-break-rej-", now, accounts::RandomPart::Decimal);
  if (auto written = accounts::db_add_audit_entry(db, id, row, now); !written)
    app_log()->warn("Failed to write time_clock.break_rejected audit row for shift_id={}: {}", shift_id,
                    written.error().message);
}

Result<void> queue_break_change_for_review(db::Database& db, std::int64_t shift_id, std::string_view breaks_json,
                                           std::string_view proposer, std::string_view reason, Instant now) {
  const auto owner_lookup = get_time_shift_user_id(db, shift_id);
  const std::int64_t owner = owner_lookup && *owner_lookup ? **owner_lookup : 0;
  if (auto created = create_break_proposal(db, shift_id, owner, breaks_json, proposer, reason); !created) {
    app_log()->error("Failed to enqueue pending break proposal for shift_id={}: {}", shift_id,
                     created.error().message);
    return fail(std::string(kValidatorUnavailable));
  }
  accounts::AuditRow row;
  row.action = "time_clock.break_queued_for_review";
  row.user = std::string(proposer);
  row.details = json::json_value_to_text(json::Value::object(
      {{"reason", json::Value(reason)}, {"shift_id", json::Value(shift_id)}, {"user_id", json::Value(owner)}}));
  row.entity_type = "time_shifts";
  row.entity_id = std::to_string(shift_id);
  row.new_value = std::string(breaks_json);
  row.severity = "high";
  const auto id = accounts::audit_entry_id("audit-break-queued-", now, accounts::RandomPart::Decimal);
  if (auto written = accounts::db_add_audit_entry(db, id, row, now); !written)
    app_log()->warn("Failed to write time_clock.break_queued_for_review audit row for shift_id={}: {}", shift_id,
                    written.error().message);
  return {};
}

Result<BreakChangeOutcome> apply_break_change(db::Database& db, std::int64_t shift_id, const ShiftTimes& times,
                                              std::string_view breaks_json, std::string_view actor, Instant now) {
  auto hold = [&](std::string reason) -> Result<BreakChangeOutcome> {
    TRY(queue_break_change_for_review(db, shift_id, breaks_json, actor, reason, now));
    return BreakChangeOutcome::HeldForReview;
  };
  const auto clock_in = parse_rfc3339(times.clock_in);
  if (!clock_in) return hold("validator_parse_failure: clock_in: " + clock_in.error().message);
  Instant window_end = now;
  if (times.status != "active" && times.clock_out) {
    const auto clock_out = parse_rfc3339(*times.clock_out);
    if (!clock_out) return hold("validator_parse_failure: clock_out: " + clock_out.error().message);
    window_end = *clock_out;
  }
  const auto checked = staff_hooks().validate_shift_breaks(breaks_json, *clock_in, window_end);
  if (!checked) {
    audit_break_rejection(db, shift_id, actor, checked.error().text(), breaks_json, now);
    return fail(std::string(kInvalidBreak), ErrorKind::InvalidInput);
  }
  TRY(db_update_shift_breaks(db, shift_id, breaks_json));
  return BreakChangeOutcome::Applied;
}

}  // namespace pos::staff
