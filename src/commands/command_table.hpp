// The handlers registered by the program's areas, one per command name of the
// fixed list. A name that no area has registered yet behaves as unknown.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "commands/command_answer.hpp"
#include "commands/command_context.hpp"
#include "commands/command_names.hpp"

namespace pos::commands {

// Reads its arguments, guards, runs its operation and answers (null for a
// command without a result) or a failure text.
using CommandHandler = std::function<Result<CommandAnswer>(CommandContext&)>;

class CommandTable {
 public:
  CommandTable();

  // Registers the handler of `name`. A name outside the fixed list, one of
  // the two commands the dispatcher answers itself, an empty handler or a
  // second registration of a name is a programming error: the program stops
  // with a message naming it, at start, before any call is served.
  void add(std::string_view name, CommandHandler handler);

  // The handler of `name` (exact bytes), or nullptr.
  const CommandHandler* find(std::string_view name) const;
  const CommandHandler* at(std::size_t command_index) const;

  std::size_t registered_count() const { return registered_; }

 private:
  std::vector<CommandHandler> handlers_;  // indexed like command_list()
  std::size_t registered_ = 0;
};

}  // namespace pos::commands
