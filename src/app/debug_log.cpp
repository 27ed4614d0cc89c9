#include "app/debug_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>

#include <spdlog/sinks/base_sink.h>

#include "base/log.hpp"

namespace pos::app {
namespace {

std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::critical:
    case spdlog::level::err: return "ERROR";
    case spdlog::level::warn: return "WARN";
    case spdlog::level::info: return "INFO";
    case spdlog::level::debug: return "DEBUG";
    default: return "TRACE";
  }
}

// One sink for the file and the console, so every line is formatted once and
// the file and the console always agree.
class DebugLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit DebugLogSink(std::FILE* file) : file_(file) {}
  ~DebugLogSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(msg.time);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    std::string line = format_debug_log_line(tm, msg.level, std::string_view(msg.logger_name.data(), msg.logger_name.size()),
                                             std::string_view(msg.payload.data(), msg.payload.size()));
    line += '\n';
    if (file_ != nullptr) {
      std::fwrite(line.data(), 1, line.size(), file_);
      std::fflush(file_);
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  void flush_() override {
    if (file_ != nullptr) std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

}  // namespace

void truncate_oversized_debug_log(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > kDebugLogTruncateAbove) std::filesystem::resize_file(path, 0, ec);
}

std::string format_debug_log_line(std::tm local_time, spdlog::level::level_enum level, std::string_view target,
                                  std::string_view message) {
  char stamp[32];
  std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local_time);
  std::string out = "[";
  out.append(stamp, n);
  out += ' ';
  out += level_name(level);
  out += ' ';
  out += target;
  out += "] ";
  out += message;
  return out;
}

spdlog::level::level_enum debug_log_level_from_env() {
  const char* value = std::getenv("BRANTEL_LOG");
  if (value == nullptr) return spdlog::level::info;
  const std::string text(value);
  if (text == "error") return spdlog::level::err;
  if (text == "warn") return spdlog::level::warn;
  if (text == "debug") return spdlog::level::debug;
  if (text == "trace") return spdlog::level::trace;
  if (text == "off") return spdlog::level::off;
  return spdlog::level::info;
}

void install_debug_log(const std::filesystem::path& debug_log) {
  std::FILE* file = std::fopen(debug_log.c_str(), "ae");
  log::set_sinks({std::make_shared<DebugLogSink>(file)}, debug_log_level_from_env());
}

void install_console_log() {
  log::set_sinks({std::make_shared<DebugLogSink>(nullptr)}, debug_log_level_from_env());
}

}  // namespace pos::app
