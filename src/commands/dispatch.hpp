// The one door of the user interface into the core: matches a call's command
// name, starts the command as a task on the shared runtime and lets it answer
// when done. Two lock-diagnostics commands are answered here at once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "commands/command_context.hpp"
#include "commands/command_table.hpp"
#include "json/value.hpp"

namespace boost::asio {
class io_context;
}

namespace pos::commands {

// One call of the page.
struct Invocation {
  std::string command;
  // The argument body; none means the call carried a raw bytes payload.
  std::optional<json::Value> body;
  // Answers the call with the answer's JSON text, or the failure text;
  // called exactly once when dispatch() takes the call.
  std::function<void(Result<std::string>)> respond;
};

class CommandDispatcher {
 public:
  // Starts `worker_threads` workers (0: one per core, at least four) running
  // the shared runtime, and attaches the lock diagnostics to the database.
  CommandDispatcher(AppServices services, CommandTable table, std::size_t worker_threads = 0);
  // Lets every started command finish and answer, then stops the workers.
  ~CommandDispatcher();
  CommandDispatcher(const CommandDispatcher&) = delete;
  CommandDispatcher& operator=(const CommandDispatcher&) = delete;

  // False for a name that matches no registered command (the caller answers
  // "Command <name> not found"); `respond` is then not called. True once the
  // command is started or answered. Never blocks the calling thread.
  bool dispatch(Invocation invocation);

  // The shared runtime, for servers and tasks that live beside the commands.
  boost::asio::io_context& runtime();

  AppServices& services() { return services_; }

 private:
  void answer_in_handler(std::string_view name, Invocation& invocation);

  struct Runtime;
  AppServices services_;
  CommandTable table_;
  std::unique_ptr<Runtime> runtime_;
};

// "Command <name> not found", the answer to a name dispatch() did not take.
std::string command_not_found_text(std::string_view name);

}  // namespace pos::commands
