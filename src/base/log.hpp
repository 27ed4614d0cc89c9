// Log targets: every module logs under a target name ("app_lib::database", ...).
// All targets write to the sinks of the default logger, which the start routine
// points at the debug log; tests leave the console default in place.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <spdlog/logger.h>

namespace pos::log {

// The logger of one target; made on first use and shared afterwards.
std::shared_ptr<spdlog::logger> target(std::string_view name);

// Replaces the sinks of the default logger and of every target made so far.
void set_sinks(std::vector<spdlog::sink_ptr> sinks, spdlog::level::level_enum level);

}  // namespace pos::log
