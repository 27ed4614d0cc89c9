// The debug log: every log target's lines go to "debug.log" in the data
// folder and to the console, as
//   "[YYYY-MM-DD HH:MM:SS LEVEL target] message".
// The level comes from BRANTEL_LOG ("error", "warn", "info", "debug",
// "trace", "off"; default "info"). A file larger than 2 MiB at start is
// emptied first so the log never grows without bound.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include <spdlog/common.h>

namespace pos::app {

inline constexpr std::uintmax_t kDebugLogTruncateAbove = 2 * 1024 * 1024;

// Empties `path` when it is larger than 2 MiB; errors are ignored.
void truncate_oversized_debug_log(const std::filesystem::path& path);

// "[2026-01-02 03:04:05 INFO app_lib] text" (no line feed).
std::string format_debug_log_line(std::tm local_time, spdlog::level::level_enum level, std::string_view target,
                                  std::string_view message);

// The level named by BRANTEL_LOG, "info" when unset or unknown.
spdlog::level::level_enum debug_log_level_from_env();

// Points every log target at `debug_log` (left out when it cannot be opened)
// and at the standard error stream.
void install_debug_log(const std::filesystem::path& debug_log);

// The console only (the headless backup run).
void install_console_log();

}  // namespace pos::app
