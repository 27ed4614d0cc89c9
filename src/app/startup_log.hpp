// The start-up log: a small plain file ("startup.log" in the local state
// folder) that records how the program starts and stops, before the debug log
// exists and even when the page server cannot start. Opening it also installs
// the fault report, which appends a "PANIC" block and tells the user where
// the file is. Message boxes of the original desktop program become a line on
// the standard error stream and a line of this log.
#pragma once

#include <filesystem>
#include <source_location>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pos::app {

inline constexpr std::uintmax_t kStartupLogRotateAbove = 1'000'000;
inline constexpr const char* kStartupErrorCaption = "Brantel POS — Startup error";
inline constexpr const char* kAlreadyOpenCaption = "Brantel is already open";

// Opens the log once per process: rotates a file larger than 1,000,000 bytes
// to "startup.log.old", writes the banner and installs the fault report.
// Never fails; without a file every later line is dropped.
void open_startup_log();
// Appends "[HH:MM:SS.mmm] text\n" in one write.
void startup_log(std::string_view text);
void append_startup_log(std::string_view bytes);
std::filesystem::path startup_log_path();

// "Brantel POS couldn't start. ..." with the log's path.
std::string couldnt_start_text();

void show_startup_error_box(std::string_view text);
void show_already_open_box(std::string_view text);

// A fault that ends the start: writes the PANIC block, shows the error box,
// then throws a StartFault for the program entry to report.
struct StartFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void raise_fault(const std::string& message,
                              std::source_location location = std::source_location::current());

}  // namespace pos::app
