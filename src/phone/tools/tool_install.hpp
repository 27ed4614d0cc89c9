// The phone tools' status and their installation into the tools folder.
// Archives come only from sources the shop configured, each with the SHA-256
// its archive must have; an archive is checked before it is unpacked, staged
// in "<folder>-installing", flattened, checked for completeness and only then
// swapped in, so a failed installation keeps the existing tools.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::phone {

struct PhoneToolInfo {
  std::string name;
  bool installed = false;
  std::string install_path;
  std::string description;
};
POS_RECORD(PhoneToolInfo, "PhoneToolInfo", field("name", &PhoneToolInfo::name, required),
           field("installed", &PhoneToolInfo::installed, required),
           field("install_path", &PhoneToolInfo::install_path, required),
           field("description", &PhoneToolInfo::description, required));

struct PhoneToolsStatus {
  PhoneToolInfo idevice;
  PhoneToolInfo adb;
  std::string tools_dir;
};
POS_RECORD(PhoneToolsStatus, "PhoneToolsStatus", field("idevice", &PhoneToolsStatus::idevice, required),
           field("adb", &PhoneToolsStatus::adb, required), field("tools_dir", &PhoneToolsStatus::tools_dir, required));

// One configured download: the archive's address and its SHA-256 in hex.
struct ToolSource {
  std::string url;
  std::string sha256;
};
POS_RECORD(ToolSource, "ToolSource", field("url", &ToolSource::url, required),
           field("sha256", &ToolSource::sha256, required));

// The settings that hold each kind's sources (a JSON list of ToolSource).
inline constexpr std::string_view kAdbSourcesSetting = "phone_tools_adb_sources";
inline constexpr std::string_view kIdeviceSourcesSetting = "phone_tools_idevice_sources";

// The sources of a setting's text; none when the text is absent or not such
// a list.
std::vector<ToolSource> tool_sources_from_setting(const std::optional<std::string>& text);

PhoneToolsStatus collect_phone_tools_status();

// Each answers the installed folder's path as text, or the failure text.
Result<std::string> install_adb(const std::vector<ToolSource>& sources);
Result<std::string> install_idevice_tools(const std::vector<ToolSource>& sources);

// Streams `url` into `target` (at most 5 redirects, 300 s, 512 MiB).
Result<void> download_file(const std::string& url, const std::filesystem::path& target);
// Unpacks `archive` into `folder`; entries with "..", an absolute name or a
// symbolic-link mode are skipped; only `executables` become 0755.
Result<void> extract_zip(const std::filesystem::path& archive, const std::filesystem::path& folder,
                         const std::vector<std::string>& executables);
// `name` (or `name`.exe) directly in `folder` or one folder down.
bool dir_contains_file(const std::filesystem::path& folder, std::string_view name);
bool is_adb_installed();
bool is_idevice_installed_locally();

}  // namespace pos::phone
