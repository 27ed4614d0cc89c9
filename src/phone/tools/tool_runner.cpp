#include "phone/tools/tool_runner.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include <type_traits>

// The process headers name boost::optional without including it when they
// are built on std::filesystem.
#include <boost/optional.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/readable_pipe.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/process/v2/posix/default_launcher.hpp>
#include <boost/process/v2/process.hpp>
#include <boost/process/v2/stdio.hpp>
#include <fmt/format.h>

#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::phone {
namespace asio = boost::asio;
namespace bp = boost::process::v2;
namespace {

// Puts the child in a process group of its own, so that a time-out or an
// output overrun ends everything it started. It also closes every inherited
// descriptor the launcher keeps open by mistake: the launcher closes only
// those above the last one it keeps, which would leave a pipe of another
// child being started at the same moment open in this one (and that pipe's
// reader waiting for an end that never comes).
struct OwnProcessGroup {
  boost::system::error_code on_exec_setup(bp::posix::default_launcher& launcher, const std::filesystem::path&,
                                          const char* const*) {
    if (::setpgid(0, 0) != 0) return {errno, boost::system::system_category()};
    int from = 3;
    while (true) {
      int next_kept = std::numeric_limits<int>::max();
      for (int fd : launcher.fd_whitelist)
        if (fd >= from && fd < next_kept) next_kept = fd;
      if (next_kept == std::numeric_limits<int>::max()) break;
      if (next_kept > from) ::syscall(SYS_close_range, from, next_kept - 1, 0);
      from = next_kept + 1;
    }
    return {};
  }
};

// One output stream of the child, read to its end or to the cap.
struct Drain {
  asio::readable_pipe pipe;
  std::string bytes;
  std::array<char, 65536> chunk{};
  bool done = false;
  explicit Drain(asio::io_context& context) : pipe(context) {}
};

std::string os_text(int code) { return std::error_code(code, std::system_category()).message(); }

}  // namespace

Result<ToolOutput> run_with_time_limit(const ToolCommand& command, std::chrono::milliseconds limit,
                                       const std::atomic<bool>* cancel) {
  const auto program = resolve_tool_program(command.program);
  if (!program) return fail("Failed to spawn process: " + os_text(ENOENT));

  const auto env_texts = tool_child_environment();
  std::vector<const char*> env;
  env.reserve(env_texts.size() + 1);
  for (const auto& entry : env_texts) env.push_back(entry.c_str());
  env.push_back(nullptr);

  asio::io_context context;
  Drain out(context), err(context);
  bp::posix::default_launcher launcher;
  launcher.env = env.data();
  boost::system::error_code ec;
  auto child = launcher(context, ec, *program, command.args, bp::process_stdio{nullptr, out.pipe, err.pipe},
                        OwnProcessGroup{});
  if (ec) {
    // A child that could not exec has already ended; reap it.
    if (launcher.pid > 0) ::waitpid(launcher.pid, nullptr, 0);
    return fail("Failed to spawn process: " + ec.message());
  }
  const pid_t group = child.id();

  bool exited = false, timed_out = false, overran = false, cancelled = false;
  std::optional<boost::system::error_code> failure;
  int exit_code = 0;
  asio::steady_timer deadline(context);
  asio::steady_timer cancel_poll(context);

  const auto stop_group = [&] {
    ::kill(-group, SIGKILL);
    boost::system::error_code ignored;
    out.pipe.close(ignored);
    err.pipe.close(ignored);
  };
  const auto finish_if_done = [&] {
    if (exited && out.done && err.done) {
      deadline.cancel();
      cancel_poll.cancel();
    }
  };

  std::function<void(Drain&)> read_more = [&](Drain& drain) {
    drain.pipe.async_read_some(asio::buffer(drain.chunk), [&, target = &drain](boost::system::error_code read_ec,
                                                                                  std::size_t n) {
      if (n > 0) {
        if (target->bytes.size() + n > kToolOutputCap) {
          overran = true;
          target->done = true;
          stop_group();
          finish_if_done();
          return;
        }
        target->bytes.append(target->chunk.data(), n);
      }
      if (read_ec) {
        if (read_ec != asio::error::eof && read_ec != asio::error::operation_aborted && !timed_out && !overran)
          failure = read_ec;
        target->done = true;
        finish_if_done();
        return;
      }
      read_more(*target);
    });
  };
  read_more(out);
  read_more(err);

  child.async_wait([&](boost::system::error_code wait_ec, int code) {
    if (wait_ec && !failure) failure = wait_ec;
    exit_code = code;
    exited = true;
    finish_if_done();
  });

  // A bound that cannot be represented means no bound.
  const auto now = std::chrono::steady_clock::now();
  if (limit < std::chrono::steady_clock::time_point::max() - now) {
    deadline.expires_at(now + limit);
    deadline.async_wait([&](boost::system::error_code timer_ec) {
      if (timer_ec || cancelled || (exited && out.done && err.done)) return;
      timed_out = true;
      stop_group();
    });
  }
  std::function<void()> watch_cancel = [&] {
    if (timed_out || overran || (exited && out.done && err.done)) return;
    if (cancel->load()) {
      cancelled = true;
      stop_group();
      return;
    }
    cancel_poll.expires_after(std::chrono::milliseconds(40));
    cancel_poll.async_wait([&](boost::system::error_code poll_ec) {
      if (!poll_ec) watch_cancel();
    });
  };
  if (cancel != nullptr) watch_cancel();
  context.run();

  if (cancelled) return fail(std::string(kToolCancelledText));
  if (overran) return fail("Process output exceeded 8 MiB");
  if (timed_out) {
    return fail(fmt::format("Process timed out ({}s). Check USB connection and try again.",
                            std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
  }
  if (failure) return fail("Process error: " + failure->message());
  return ToolOutput{std::move(out.bytes), std::move(err.bytes), static_cast<std::uint32_t>(exit_code)};
}

std::string start_failure_text(std::string_view runner_error) {
  constexpr std::string_view kPrefix = "Failed to spawn process: ";
  if (runner_error.starts_with(kPrefix)) runner_error.remove_prefix(kPrefix.size());
  return std::string(runner_error);
}

std::string tool_text(std::string_view bytes) {
  const auto text = db::utf8_lossy(bytes);
  return std::string(db::trim_unicode(text));
}

std::string exit_status_text(std::uint32_t code) {
  if (static_cast<std::int32_t>(code) >= 0) return fmt::format("exit code: {}", code);
  return fmt::format("exit code: 0x{:08x}", code);
}

Result<std::string> run_adb_with_timeout(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
  auto run = TRY(run_with_time_limit({adb_executable_path(), args}, limit));
  auto out = tool_text(run.stdout_bytes);
  if (run.exit_code == 0) return out;
  if (auto err = tool_text(run.stderr_bytes); !err.empty()) return fail(err);
  if (!out.empty()) return fail(out);
  return fail("adb exited with status " + exit_status_text(run.exit_code));
}

Result<std::string> run_adb(const std::vector<std::string>& args) { return run_adb_with_timeout(args, kAdbLimit); }

std::string adb_output(const std::vector<std::string>& args) {
  auto run = run_with_time_limit({adb_executable_path(), args}, kAdbLimit);
  if (!run) return {};
  return tool_text(run->stdout_bytes);
}

std::string adb_shell(std::string_view serial, const std::vector<std::string>& args) {
  std::vector<std::string> all{"-s", std::string(serial), "shell"};
  all.insert(all.end(), args.begin(), args.end());
  return adb_output(all);
}

}  // namespace pos::phone
