// Where the device tools are taken from, and the cheap probes built on them:
// is a tool there, which devices are attached, which version a tool reports.
// The tools folder ("Brantel-POS/tools" under the local application-data
// base) is searched first, then the absolute entries of the search path;
// there is no tools folder when the base is unknown, and "." is never
// searched. Children get the search path with the tools folders in front.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "phone/tools/tool_runner.hpp"

namespace pos::phone {

// The tools folder, or none when the local base folder is unknown.
std::optional<std::filesystem::path> phone_tools_dir();

// The program text for adb: "platform-tools/adb.exe" or "platform-tools/adb"
// of the tools folder when present, else the bare "adb".
std::string adb_executable_path();

// A command for an iPhone tool: "imobiledevice/<name>" (or with ".exe") of
// the tools folder when present, else the bare name.
ToolCommand idevice_tool_command(std::string_view tool);

// "-s", the serial, then `args`.
std::vector<std::string> adb_device_args(std::string_view serial, std::vector<std::string> args);

// The executable a program text stands for: a text with a "/" as it is; a
// bare name in the first absolute search-path entry that holds it.
std::optional<std::filesystem::path> resolve_tool_program(std::string_view program);

// The environment of every child: this process's own, with the tools folders
// in front of PATH.
std::vector<std::string> tool_child_environment();

// Probes and lists: bounded; a tool that cannot start, or overruns, answers
// false, an empty list or "unavailable".
bool is_adb_available();
bool is_idevice_tools_available();
bool is_idevicediagnostics_available();
std::vector<std::string> list_ios_device_udids();
std::vector<std::string> list_adb_device_serials();
// The first non-blank line of "--version", trimmed; "unknown"; "unavailable".
std::string idevice_tool_version(std::string_view tool);

// How long a probe, a device list or a version query may take.
inline constexpr std::chrono::seconds kProbeLimit{10};
// How long any other iPhone tool run may take.
inline constexpr std::chrono::seconds kIosToolLimit{30};

// Lines of a tool's text: split at "\n", one "\r" before it dropped; a last
// line without "\n" counts, a trailing "\n" gives no empty line.
std::vector<std::string_view> tool_lines(std::string_view text);

// Parsers of the two lists, apart from running the tools.
std::vector<std::string> parse_idevice_id_list(std::string_view text);
std::vector<std::string> parse_adb_devices(std::string_view text);

}  // namespace pos::phone
