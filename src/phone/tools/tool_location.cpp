#include "phone/tools/tool_location.hpp"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "base/app_data_base.hpp"
#include "db/utf8.hpp"

extern char** environ;

namespace pos::phone {
namespace fs = std::filesystem;
namespace {

bool path_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// The folders that hold the tools, in the order children search them.
std::vector<fs::path> tools_folders() {
  std::vector<fs::path> folders;
  if (auto dir = phone_tools_dir()) {
    folders.push_back(*dir / "platform-tools");
    folders.push_back(*dir / "imobiledevice");
  }
  return folders;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view trim_ascii(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// True when the tool could be started and ended within the probe bound.
bool starts(ToolCommand command) { return run_with_time_limit(command, kProbeLimit).has_value(); }

ToolCommand with_args(ToolCommand command, std::vector<std::string> args) {
  command.args = std::move(args);
  return command;
}

}  // namespace

std::optional<fs::path> phone_tools_dir() {
  auto base = local_app_data_base();
  if (!base) return std::nullopt;
  return *base / "Brantel-POS" / "tools";
}

std::string adb_executable_path() {
  if (auto dir = phone_tools_dir()) {
    for (const char* name : {"adb.exe", "adb"}) {
      const auto candidate = *dir / "platform-tools" / name;
      if (path_exists(candidate)) return candidate.string();
    }
  }
  return "adb";
}

ToolCommand idevice_tool_command(std::string_view tool) {
  if (auto dir = phone_tools_dir()) {
    auto candidate = *dir / "imobiledevice" / std::string(tool);
    if (path_exists(candidate)) return {candidate.string(), {}};
    candidate.replace_extension(".exe");
    if (path_exists(candidate)) return {candidate.string(), {}};
  }
  return {std::string(tool), {}};
}

std::vector<std::string> adb_device_args(std::string_view serial, std::vector<std::string> args) {
  std::vector<std::string> all{"-s", std::string(serial)};
  all.insert(all.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
  return all;
}

std::optional<fs::path> resolve_tool_program(std::string_view program) {
  if (program.empty()) return std::nullopt;
  if (program.find('/') != std::string_view::npos) return fs::path(program);
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view entries(path);
  while (true) {
    const auto colon = entries.find(':');
    const auto entry = entries.substr(0, colon);
    if (!entry.empty() && entry.front() == '/') {
      const auto candidate = fs::path(entry) / std::string(program);
      if (::access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    entries.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::vector<std::string> tool_child_environment() {
  std::string prefix;
  for (const auto& folder : tools_folders()) prefix += folder.string() + ":";
  std::vector<std::string> env;
  bool has_path = false;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (text.starts_with("PATH=")) {
      has_path = true;
      env.push_back("PATH=" + prefix + std::string(text.substr(5)));
    } else {
      env.emplace_back(text);
    }
  }
  if (!has_path && !prefix.empty()) env.push_back("PATH=" + prefix.substr(0, prefix.size() - 1));
  return env;
}

bool is_adb_available() { return starts({adb_executable_path(), {"version"}}); }

bool is_idevice_tools_available() {
  if (!starts(with_args(idevice_tool_command("idevice_id"), {"-l"}))) return false;
  return starts(with_args(idevice_tool_command("ideviceinfo"), {"--help"}));
}

bool is_idevicediagnostics_available() { return starts(with_args(idevice_tool_command("idevicediagnostics"), {"--help"})); }

std::vector<std::string_view> tool_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::vector<std::string> parse_idevice_id_list(std::string_view text) {
  std::vector<std::string> udids;
  for (auto line : tool_lines(text)) {
    line = trim_ascii(line);
    if (!line.empty()) udids.emplace_back(line);
  }
  return udids;
}

std::vector<std::string> parse_adb_devices(std::string_view text) {
  std::vector<std::string> serials;
  const auto lines = tool_lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string_view> fields;
    std::string_view rest = lines[i];
    while (true) {
      rest = trim_ascii(rest);
      if (rest.empty()) break;
      std::size_t end = 0;
      while (end < rest.size() && !is_blank(rest[end])) ++end;
      fields.push_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    if (fields.size() >= 2 && fields[1] == "device") serials.emplace_back(fields[0]);
  }
  return serials;
}

std::vector<std::string> list_ios_device_udids() {
  auto run = run_with_time_limit(with_args(idevice_tool_command("idevice_id"), {"-l"}), kProbeLimit);
  if (!run) return {};
  return parse_idevice_id_list(db::utf8_lossy(run->stdout_bytes));
}

std::vector<std::string> list_adb_device_serials() {
  auto run = run_with_time_limit({adb_executable_path(), {"devices"}}, kProbeLimit);
  if (!run) return {};
  return parse_adb_devices(db::utf8_lossy(run->stdout_bytes));
}

std::string idevice_tool_version(std::string_view tool) {
  auto run = run_with_time_limit(with_args(idevice_tool_command(tool), {"--version"}), kProbeLimit);
  if (!run) return "unavailable";
  const auto text = db::utf8_lossy(run->stdout_bytes);
  for (auto line : tool_lines(text)) {
    const auto trimmed = tool_text(line);
    if (!trimmed.empty()) return trimmed;
  }
  return "unknown";
}

}  // namespace pos::phone
