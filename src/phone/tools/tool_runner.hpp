// The one place where the device tools (adb, the iPhone tools) are started.
// Every child gets its arguments as an argument vector (never a shell line),
// standard input from /dev/null, a process group of its own and both output
// pipes drained together; it is bounded in time and in output, and on either
// bound the whole group is killed and reaped. The calls block their thread:
// callers on the command runtime run them on the blocking pool.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace pos::phone {

// A program (a path, or a bare name looked up in the absolute entries of the
// search path) and its arguments.
struct ToolCommand {
  std::string program;
  std::vector<std::string> args;
};

// What a child that ended in time wrote, and its exit code.
struct ToolOutput {
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::uint32_t exit_code = 0;
};

// The most each output stream may hold.
inline constexpr std::size_t kToolOutputCap = 8u << 20;

// Runs `command` for at most `limit`. Failures: "Failed to spawn process: "
// + the system's text; "Process timed out ({s}s). Check USB connection and
// try again."; "Process error: " + the system's text; "Process output
// exceeded 8 MiB". With a `cancel` flag, the flag is looked at when the
// child has started and every 40 ms after: once set, the group is killed and
// reaped and the failure is kToolCancelledText.
Result<ToolOutput> run_with_time_limit(const ToolCommand& command, std::chrono::milliseconds limit,
                                       const std::atomic<bool>* cancel = nullptr);
inline constexpr std::string_view kToolCancelledText = "Process cancelled";

// The system's own text of a runner failure: a start failure without the
// runner's "Failed to spawn process: " in front; any other text unchanged.
std::string start_failure_text(std::string_view runner_error);

// Bytes as UTF-8 text (invalid bytes become U+FFFD), trimmed of Unicode white
// space at both ends.
std::string tool_text(std::string_view bytes);

// The default bound of every adb run.
inline constexpr std::chrono::seconds kAdbLimit{8};

// adb with `args` under `limit`: its trimmed standard output on exit code 0;
// else the trimmed standard error, else the trimmed standard output, else
// "adb exited with status exit code: {code}".
Result<std::string> run_adb_with_timeout(const std::vector<std::string>& args, std::chrono::milliseconds limit);
Result<std::string> run_adb(const std::vector<std::string>& args);

// Best effort: the trimmed standard output of an 8-second adb run whatever
// its exit code, or "" when it could not run or overran.
std::string adb_output(const std::vector<std::string>& args);
// adb_output of "-s", the serial, "shell", then `args`.
std::string adb_shell(std::string_view serial, const std::vector<std::string>& args);

// The exit status text of a code: decimal when it is not negative as a signed
// 32-bit number, else "0x" and eight lower-case hexadecimal digits.
std::string exit_status_text(std::uint32_t code);

}  // namespace pos::phone
