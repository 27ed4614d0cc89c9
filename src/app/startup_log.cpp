#include "app/startup_log.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>

#include "app/data_folders.hpp"
#include "shell/shell_config.hpp"

namespace pos::app {
namespace {

struct LogSlot {
  std::mutex mutex;
  bool opened = false;
  int fd = -1;
  std::optional<std::filesystem::path> path;
};

LogSlot& slot() {
  static LogSlot s;
  return s;
}

std::string local_time(const char* format, bool millis) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  char buffer[64];
  std::size_t n = std::strftime(buffer, sizeof buffer, format, &tm);
  std::string out(buffer, n);
  if (millis) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char frac[8];
    std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(ms));
    out += frac;
  }
  return out;
}

std::string env_or_unknown(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : "?";
}

std::string backtrace_text() {
  void* frames[64];
  int count = ::backtrace(frames, 64);
  char** symbols = ::backtrace_symbols(frames, count);
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "  ";
    out += symbols != nullptr ? symbols[i] : "?";
    out += '\n';
  }
  std::free(symbols);
  return out;
}

void write_panic_block(const std::string& message, const std::string& location) {
  std::string block = "================ PANIC ================\n";
  block += "Time: " + local_time("%Y-%m-%d %H:%M:%S", false) + "\n";
  block += "Info: panicked at " + location + (message.empty() ? "" : ":\n" + message) + "\n";
  block += "Location: " + location + "\n";
  block += "Backtrace:\n" + backtrace_text() + "\n";
  block += std::string(39, '=') + "\n";
  append_startup_log(block);
}

// An exception no one caught, on any thread: report it like a fault of the
// start, then let the process end as the runtime ends it.
[[noreturn]] void on_terminate() {
  std::string message = "terminate called without an active exception";
  if (auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      message = error.what();
    } catch (...) {
      message = "unknown panic payload";
    }
  }
  write_panic_block(message, "<unknown>");
  show_startup_error_box(couldnt_start_text());
  std::abort();
}

std::string os_version() {
  struct utsname name{};
  if (::uname(&name) != 0) return "? (build ?)";
  return std::string(name.sysname) + " (build " + name.release + ")";
}

std::string computer_name() {
  if (const char* value = std::getenv("COMPUTERNAME"); value != nullptr && value[0] != '\0') return value;
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return host;
  return "?";
}

}  // namespace

void append_startup_log(std::string_view bytes) {
  auto& s = slot();
  std::lock_guard lock(s.mutex);
  if (s.fd < 0) return;
  [[maybe_unused]] auto written = ::write(s.fd, bytes.data(), bytes.size());
}

void startup_log(std::string_view text) {
  std::string line = "[" + local_time("%H:%M:%S", true) + "] ";
  line += text;
  line += '\n';
  append_startup_log(line);
}

std::filesystem::path startup_log_path() {
  auto& s = slot();
  {
    std::lock_guard lock(s.mutex);
    if (s.path) return *s.path;
  }
  return startup_log_dir() / "startup.log";
}

std::string couldnt_start_text() {
  return "Brantel POS couldn't start.\n\nA diagnostic file was saved here:\n" + startup_log_path().string() +
         "\n\nPlease send this file to support so we can help you.";
}

void open_startup_log() {
  auto& s = slot();
  {
    std::lock_guard lock(s.mutex);
    if (s.opened) return;
    s.opened = true;
    const auto folder = startup_log_dir();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const auto path = folder / "startup.log";
    std::error_code size_error;
    const auto size = std::filesystem::file_size(path, size_error);
    if (!size_error && size > kStartupLogRotateAbove) {
      std::filesystem::rename(path, folder / "startup.log.old", ignored);
    }
    s.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    s.path = path;
  }
  std::set_terminate(on_terminate);

  startup_log(std::string(41, '='));
  startup_log("=== Brantel POS startup ===");
  startup_log("Time: " + local_time("%Y-%m-%d %H:%M:%S", false));
  startup_log("Version: " + std::string(shell::kProductVersion));
  startup_log("Log file: " + startup_log_path().string());
  std::error_code ec;
  if (auto exe = std::filesystem::read_symlink("/proc/self/exe", ec); !ec) startup_log("Exe: " + exe.string());
  if (auto cwd = std::filesystem::current_path(ec); !ec) startup_log("Cwd: " + cwd.string());
  const char* user = std::getenv("USERNAME") != nullptr ? "USERNAME" : "USER";
  startup_log("User: " + env_or_unknown(user));
  startup_log("ComputerName: " + computer_name());
  startup_log("OS: linux / Arch: x86_64");
  startup_log("OS version: " + os_version());
  startup_log("Web view: the system browser, through the loopback page server");
}

void show_startup_error_box(std::string_view text) {
  std::string line = std::string(kStartupErrorCaption) + ": " + std::string(text);
  std::fprintf(stderr, "%s\n", line.c_str());
  startup_log("[message box] " + line);
}

void show_already_open_box(std::string_view text) {
  std::string line = std::string(kAlreadyOpenCaption) + ": " + std::string(text);
  std::fprintf(stderr, "%s\n", line.c_str());
  startup_log("[message box] " + line);
}

void raise_fault(const std::string& message, std::source_location location) {
  const std::string where =
      std::string(location.file_name()) + ":" + std::to_string(location.line()) + ":" + std::to_string(location.column());
  write_panic_block(message, where);
  show_startup_error_box(couldnt_start_text());
  throw StartFault(message);
}

}  // namespace pos::app
