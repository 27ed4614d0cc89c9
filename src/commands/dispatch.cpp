#include "commands/dispatch.hpp"

#include <pthread.h>

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "commands/guards.hpp"
#include "commands/lock_diagnostics.hpp"

namespace pos::commands {

struct CommandDispatcher::Runtime {
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work = boost::asio::make_work_guard(io);
  std::vector<std::thread> workers;
};

namespace {

std::size_t default_worker_count() {
  return std::max<std::size_t>(4, std::thread::hardware_concurrency());
}

// A handler that throws (out of memory, a library that throws) must still
// answer its call once, and must not take a worker of the runtime down.
// None: a task of the handler answers later.
std::optional<Result<std::string>> run_handler(const CommandHandler& handler, CommandContext& context) {
  try {
    auto answer = handler(context);
    if (context.answered_later()) return std::nullopt;
    if (!answer) return Result<std::string>(std::unexpected(std::move(answer).error()));
    return answer->text();
  } catch (const std::exception& error) {
    if (context.answered_later()) return std::nullopt;
    return fail(error.what());
  } catch (...) {
    if (context.answered_later()) return std::nullopt;
    return fail("Command " + std::string(context.command()) + " failed");
  }
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

CommandDispatcher::CommandDispatcher(AppServices services, CommandTable table, std::size_t worker_threads)
    : services_(std::move(services)), table_(std::move(table)), runtime_(std::make_unique<Runtime>()) {
  if (services_.db) services_.db->set_lock_watchdog(LockDiagnostics::instance());
  const std::size_t count = worker_threads == 0 ? default_worker_count() : worker_threads;
  runtime_->workers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    runtime_->workers.emplace_back([io = &runtime_->io] {
      pthread_setname_np(pthread_self(), "pos-worker");
      io->run();
    });
  }
}

CommandDispatcher::~CommandDispatcher() {
  runtime_->work.reset();
  for (auto& worker : runtime_->workers) worker.join();
}

boost::asio::io_context& CommandDispatcher::runtime() { return runtime_->io; }

bool CommandDispatcher::dispatch(Invocation invocation) {
  const auto index = find_command_index(invocation.command);
  if (!index) return false;
  const CommandEntry& entry = command_list()[*index];
  if (entry.kind == DispatchKind::InHandler) {
    answer_in_handler(entry.name, invocation);
    return true;
  }
  const CommandHandler* handler = table_.at(*index);
  if (handler == nullptr) return false;  // its area is not part of this build yet
  if (entry.kind == DispatchKind::WithoutCall) invocation.body.reset();
  const bool reads_call = entry.kind == DispatchKind::WithCall;
  boost::asio::post(runtime_->io, [this, handler, reads_call, call = std::move(invocation)]() mutable {
    json::CommandArgs args;
    if (reads_call) args = json::CommandArgs{call.body ? &*call.body : nullptr, !call.body.has_value()};
    CommandContext context(services_, call.command, args, call.respond);
    if (auto answer = run_handler(*handler, context)) call.respond(std::move(*answer));
  });
  return true;
}

void CommandDispatcher::answer_in_handler(std::string_view name, Invocation& invocation) {
  auto& diagnostics = *LockDiagnostics::instance();
  if (name == "get_diagnostics_report") {
    invocation.respond(json::to_text(diagnostics.snapshot()));
    return;
  }
  // set_diagnostics_enabled: the argument first, then the session, as every
  // guarded command does; a refusal leaves the switch as it was.
  const json::CommandArgs args{invocation.body ? &*invocation.body : nullptr, !invocation.body.has_value()};
  CommandContext context(services_, name, args);
  auto enabled = context.arg<bool>("enabled");
  if (!enabled) {
    invocation.respond(std::unexpected(enabled.error()));
    return;
  }
  if (auto user = context.require_session(); !user) {
    invocation.respond(std::unexpected(user.error()));
    return;
  }
  diagnostics.set_enabled(*enabled);
  invocation.respond(std::string("null"));
}

}  // namespace pos::commands
