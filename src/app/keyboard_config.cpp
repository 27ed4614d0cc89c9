#include "app/keyboard_config.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/log.hpp"
#include "json/writer.hpp"

namespace pos::app {
namespace fs = std::filesystem;
namespace {

auto logger() { return log::target("app_lib::config"); }

Config defaults_written(const fs::path& folder) {
  Config defaults;
  (void)write_config_file(folder, defaults);  // logged by the writer
  return defaults;
}

}  // namespace

std::string config_file_text(const Config& config) {
  std::string out = "{\n  \"suffix\": ";
  json::write_string(out, config.suffix);
  out += ",\n  \"prefix\": ";
  json::write_string(out, config.prefix);
  out += ",\n  \"typing_delay\": " + std::to_string(config.typing_delay);
  out += ",\n  \"sound_enabled\": ";
  out += config.sound_enabled ? "true" : "false";
  out += ",\n  \"start_minimized\": ";
  out += config.start_minimized ? "true" : "false";
  out += ",\n  \"auto_start\": ";
  out += config.auto_start ? "true" : "false";
  out += "\n}";
  return out;
}

Config load_config(const fs::path& folder) {
  const fs::path path = folder / kConfigFileName;
  std::error_code ec;
  if (!fs::exists(path, ec) || ec) return defaults_written(folder);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (!in || !(text << in.rdbuf())) {
    logger()->error("Failed to read config file: {}", std::strerror(errno));
    logger()->warn("Using default configuration");
    return defaults_written(folder);
  }
  auto parsed = json::from_text<Config>(text.str());
  if (!parsed) {
    logger()->error("Failed to parse config file: {}", parsed.error().message);
    logger()->warn("Using default configuration");
    // What the user had is kept, not silently overwritten.
    fs::copy_file(path, folder / kInvalidConfigCopyName, fs::copy_options::overwrite_existing, ec);
    return defaults_written(folder);
  }
  logger()->info("Configuration loaded from: {}", path.string());
  return *parsed;
}

Result<void> write_config_file(const fs::path& folder, const Config& config) {
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const fs::path path = folder / kConfigFileName;
  const fs::path temporary = folder / (std::string(kConfigFileName) + ".tmp");
  const std::string text = config_file_text(config);
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  int error = ok ? 0 : errno;
  if (ok && ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    ok = false;
    error = errno;
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    error = errno;
  }
  if (fd >= 0) ::close(fd);
  if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    std::string message = "Failed to write config file: " + std::string(std::strerror(error));
    logger()->error("{}", message);
    return fail(message, ErrorKind::Io);
  }
  logger()->info("Configuration saved to: {}", path.string());
  return {};
}

Config SharedConfig::get() const {
  std::shared_lock lock(mutex_);
  return config_;
}

Result<void> SharedConfig::save(const Config& config) {
  std::lock_guard serial(save_mutex_);
  TRY(write_config_file(folder_, config));
  std::unique_lock lock(mutex_);
  config_ = config;
  return {};
}

}  // namespace pos::app
