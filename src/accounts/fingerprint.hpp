// The machine fingerprint: a short stable text made from four identity values
// of this machine, used as key material that binds stored secrets to it.
// On Linux the values come from the system's own files: the processor's
// identity from /proc/cpuinfo, the board and product serials from DMI under
// /sys/class/dmi/id (when readable), the first disk's serial under /sys/block,
// and the installation's id from /etc/machine-id.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.hpp"

namespace pos::accounts {

// The salt at the end of the fingerprint input is key material: a setting
// whose default is this value (16 upper-case letters, digits, underscores).
inline constexpr std::string_view kFingerprintSaltDefault = "BRANTEL_SALT_V01";
inline constexpr std::string_view kFingerprintSaltKey = "hardware_id_salt";

std::string fingerprint_salt(db::Connection& connection);

// Candidate answers of each source, in the order they are tried.
struct FingerprintSources {
  std::vector<std::string> cpu;         // first answer used as it is
  std::vector<std::string> board;       // placeholders "None", "Default string", "To be filled by O.E.M." skipped
  std::vector<std::string> product;     // stand-in of the BIOS serial: "Default string" accepted
  std::vector<std::string> disks;       // first that is not exactly "None"
  std::optional<std::string> machine_id;
};

// The sources read from the machine; `root` prefixes every path (tests).
FingerprintSources read_fingerprint_sources(const std::filesystem::path& root = "/");

// "XXXX-XXXX-XXXX-XXXX": the first 16 hex digits, upper case, of SHA-256 over
// "BRANTEL_HWID_V1:" cpu ":" board ":" disk ":" guid ":" salt, with a missing
// value replaced by UNKNOWN_CPU, UNKNOWN_MB, UNKNOWN_DISK or UNKNOWN_GUID.
std::string fingerprint_from_sources(const FingerprintSources& sources, std::string_view salt);

// The fingerprint of this machine; never fails.
std::string machine_fingerprint(std::string_view salt = kFingerprintSaltDefault);

}  // namespace pos::accounts
