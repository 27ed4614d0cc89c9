// What every education command shares: the actor of a write, the teacher
// scope of the reads and writes that confine a teacher to his own sessions.
#pragma once

#include <cstdint>
#include <optional>

#include "commands/command_context.hpp"
#include "education/write_frame.hpp"

namespace pos::education {

// The signed-in user as the author of a change, at the command's clock.
inline WriteContext actor_of(const commands::SessionUser& user, const commands::CommandContext& ctx) {
  return WriteContext{user.id, user.name, ctx.now()};
}

// A user whose role is exactly "teacher" sees and changes only the sessions
// assigned to him: his id, else no scope.
inline std::optional<std::int64_t> teacher_scope(const commands::SessionUser& user) {
  if (user.role == "teacher") return user.id;
  return std::nullopt;
}

}  // namespace pos::education
