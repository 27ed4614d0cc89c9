#include "commands/command_table.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace pos::commands {
namespace {

[[noreturn]] void registration_fault(std::string_view name, const char* why) {
  std::fprintf(stderr, "command table: cannot register \"%.*s\": %s\n", static_cast<int>(name.size()), name.data(),
               why);
  std::abort();
}

}  // namespace

CommandTable::CommandTable() : handlers_(kCommandCount) {}

void CommandTable::add(std::string_view name, CommandHandler handler) {
  const auto index = find_command_index(name);
  if (!index) registration_fault(name, "not a command of the program");
  if (command_list()[*index].kind == DispatchKind::InHandler)
    registration_fault(name, "answered by the dispatcher itself");
  if (!handler) registration_fault(name, "empty handler");
  if (handlers_[*index]) registration_fault(name, "registered twice");
  handlers_[*index] = std::move(handler);
  ++registered_;
}

const CommandHandler* CommandTable::find(std::string_view name) const {
  const auto index = find_command_index(name);
  return index ? at(*index) : nullptr;
}

const CommandHandler* CommandTable::at(std::size_t command_index) const {
  if (command_index >= handlers_.size() || !handlers_[command_index]) return nullptr;
  return &handlers_[command_index];
}

}  // namespace pos::commands
