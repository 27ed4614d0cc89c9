// Managers' notes on employees. Writing one needs "accounts.view_others";
// an employee reads the notes shared with him, a holder of the key every note.
#include "commands/command_context.hpp"
#include "commands/guards.hpp"
#include "staff/employee_note_store.hpp"
#include "staff/schedule_commands.hpp"

namespace pos::staff {
namespace {

using commands::CommandAnswer;
using commands::CommandContext;

constexpr std::string_view kViewOthersKey = "accounts.view_others";

Result<CommandAnswer> add_employee_note(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto kind = TRY(ctx.arg<std::string>("kind"));
  const auto body = TRY(ctx.arg<std::string>("body"));
  const auto shared = TRY(ctx.arg<bool>("sharedWithEmployee"));
  const auto author = TRY(ctx.require_permission(kViewOthersKey));
  return json::Value(TRY(db_add_employee_note(ctx.db(), user_id, author.id, kind, body, shared)));
}

Result<CommandAnswer> list_employee_notes(CommandContext& ctx) {
  const auto user_id = TRY(ctx.arg<std::int64_t>("userId"));
  const auto user = TRY(ctx.require_session());
  bool shared_only = false;
  if (user_id == user.id) {
    if (user.role != "admin")
      shared_only = !TRY(commands::role_has_permission(ctx.db(), user.id, user.role, kViewOthersKey));
  } else {
    TRY(ctx.require_permission(kViewOthersKey));
  }
  auto notes = TRY(db_list_employee_notes(ctx.db(), user_id, shared_only));
  return json::Value(json::Array(std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end())));
}

}  // namespace

void register_employee_note_commands(commands::CommandTable& table) {
  table.add("add_employee_note", add_employee_note);
  table.add("list_employee_notes", list_employee_notes);
}

}  // namespace pos::staff
