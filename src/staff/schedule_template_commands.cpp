// The planning screen's weekly templates: save, list, delete, and apply to a
// week. All four need "time_clock.manage". Their audit rows are written after
// the change, on their own; a failed one is logged and never changes the answer.
#include <fmt/format.h>

#include "accounts/audit_log_store.hpp"
#include "accounts/users_store.hpp"
#include "base/log.hpp"
#include "commands/command_context.hpp"
#include "staff/schedule_commands.hpp"
#include "staff/schedule_shift_store.hpp"
#include "staff/schedule_template.hpp"
#include "staff/schedule_template_store.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kManageKey = "time_clock.manage";
constexpr std::string_view kInvalidTemplate = "invalid_template";

Result<void> audit_template(CommandContext& ctx, std::string_view entry_prefix, std::string_view action,
                            std::string_view actor, std::string_view entity_id, std::string details) {
  accounts::AuditRow row;
  row.action = action;
  row.user = actor;
  row.details = std::move(details);
  row.entity_type = "schedule_template";
  row.entity_id = std::string(entity_id);
  row.severity = "medium";
  const auto now = ctx.now();
  TRY(accounts::db_add_audit_entry(ctx.db(), accounts::audit_entry_id(entry_prefix, now, accounts::RandomPart::Hex8),
                                   row, now));
  return {};
}

Result<CommandAnswer> save_schedule_template(CommandContext& ctx) {
  const auto text = TRY(ctx.arg<std::string>("templateJson"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  const auto parsed = parse_schedule_template(text);
  if (!parsed) return fail(std::string(kInvalidTemplate), ErrorKind::InvalidInput);
  if (!check_template_user_ids(ctx.db(), *parsed)) return fail(std::string(kInvalidTemplate), ErrorKind::InvalidInput);

  const auto public_id = schedule_template_public_id(ctx.now());
  TRY(db_save_schedule_template(ctx.db(), public_id, parsed->name, write_schedule_template(*parsed)));
  const auto shift_count = static_cast<std::int64_t>(parsed->shifts.size());
  const auto details = json::json_value_to_text(json::Value::object(
      {{"name", parsed->name}, {"public_id", public_id}, {"shift_count", shift_count}}));
  if (auto audited = audit_template(ctx, "audit-tpl-saved-", "schedule_template.saved", user.name, public_id, details);
      !audited) {
    log::target("app_lib")->warn("Failed to write schedule_template.saved audit row for public_id={}: {}", public_id,
                                 audited.error().message);
  }
  return json::Value::object({{"public_id", public_id}, {"name", parsed->name}, {"shift_count", shift_count}});
}

Result<CommandAnswer> list_schedule_templates(CommandContext& ctx) {
  TRY(ctx.require_permission(kManageKey));
  auto rows = TRY(db_list_schedule_templates(ctx.db()));
  return json::Value(json::Array(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end())));
}

Result<CommandAnswer> delete_schedule_template(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  const auto removed = TRY(db_delete_schedule_template(ctx.db(), public_id));
  if (removed > 0) {
    if (auto audited = audit_template(ctx, "audit-tpl-deleted-", "schedule_template.deleted", user.name, public_id,
                                      fmt::format("Deleted schedule template '{}'", public_id));
        !audited) {
      log::target("app_lib")->warn("Failed to write schedule_template.deleted audit row: {}", audited.error().message);
    }
  }
  return json::Value::object({{"removed", removed}});
}

// Each entry becomes a planned shift through the one way in for new shifts,
// in its own transaction: an entry that fails (most often one already in the
// plan) is logged and skipped, and the rest still go in.
Result<CommandAnswer> apply_schedule_template(CommandContext& ctx) {
  const auto public_id = TRY(ctx.arg<std::string>("publicId"));
  const auto week_start = TRY(ctx.arg<std::string>("weekStartIso"));
  const auto user = TRY(ctx.require_permission(kManageKey));
  const auto stored = TRY(get_schedule_template(ctx.db(), public_id));
  if (!stored) return fail("schedule_template_not_found", ErrorKind::NotFound);
  const auto parsed = parse_schedule_template(stored->template_text);
  if (!parsed) return fail("stored_template_parse_failed: " + schedule_template_error_text(parsed.error()));
  if (!check_template_user_ids(ctx.db(), *parsed)) return fail(std::string(kInvalidTemplate), ErrorKind::InvalidInput);
  const auto dated = expand_schedule_template(*parsed, week_start);
  if (!dated) return fail(std::string(kInvalidTemplate), ErrorKind::InvalidInput);

  std::int64_t inserted = 0;
  for (const auto& entry : *dated) {
    NewScheduleShift shift;
    shift.public_id = template_shift_public_id(ctx.now());
    shift.user_id = entry.user_id;
    const auto account = accounts::load_user(ctx.db(), entry.user_id);
    shift.user_name = account && *account ? (*account)->name : fmt::format("user-{}", entry.user_id);
    shift.date = entry.date;
    shift.start_time = entry.start_time;
    shift.end_time = entry.end_time;
    shift.role = entry.role;
    shift.notes = entry.notes;
    shift.archived = false;
    if (auto added = db_add_schedule_shift(ctx.db(), shift, user.name, ctx.now()); added) {
      ++inserted;
    } else {
      log::target("app_lib")->warn("apply_schedule_template: add_schedule_shift failed for date {} user {}: {}",
                                   entry.date, entry.user_id, added.error().message);
    }
  }

  const auto entry_count = static_cast<std::int64_t>(parsed->shifts.size());
  const auto details = json::json_value_to_text(json::Value::object({{"public_id", public_id},
                                                                     {"shifts_in_template", entry_count},
                                                                     {"shifts_inserted", inserted},
                                                                     {"week_start_iso", week_start}}));
  if (auto audited = audit_template(ctx, "audit-tpl-applied-", "schedule_template.applied", user.name, public_id,
                                    details);
      !audited) {
    log::target("app_lib")->warn("Failed to write schedule_template.applied audit row: {}", audited.error().message);
  }
  return json::Value::object({{"inserted", inserted}, {"template_shift_count", entry_count}});
}

}  // namespace

void register_schedule_template_commands(commands::CommandTable& table) {
  table.add("save_schedule_template", save_schedule_template);
  table.add("list_schedule_templates", list_schedule_templates);
  table.add("delete_schedule_template", delete_schedule_template);
  table.add("apply_schedule_template", apply_schedule_template);
}

}  // namespace pos::staff
