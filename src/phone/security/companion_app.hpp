// The companion application on a phone attached over USB: proved against its
// manifest (file digest, signing certificate), installed, looked up in the
// package dump, removed; and the removal of another app the user picked,
// with refusals for the companion itself and for system packages.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "phone/tools/device_tool_records.hpp"

namespace pos::phone {

// The normal form of the file's SHA-256, or "Cannot open …", "Read error on
// …", the placeholder text, or the mismatch text.
Result<std::string> verify_apk_sha256(const std::filesystem::path& apk, std::string_view expected);

// (verified, note): apksigner first, keytool when apksigner gives no digest.
// Only the two mismatch notes hold the word "mismatch".
std::pair<bool, std::string> check_apk_certificate(const std::filesystem::path& apk, std::string_view expected);

bool companion_package_present(std::string_view dump);
std::optional<std::string> parse_version_name(std::string_view dump);

// The refusal text, or none when `package_name` (trimmed) may be removed.
std::optional<std::string> check_uninstall_target(std::string_view package_name);

// The commands' work; `companion_dir` is where the APK and its manifest lie.
Result<CompanionApkStatus> install_companion(std::string_view serial, const std::filesystem::path& companion_dir);
Result<AdbDeviceStatus> companion_status(std::string_view serial);
Result<bool> uninstall_companion(std::string_view serial);
Result<bool> uninstall_package(std::string_view serial, std::string_view package_name);

}  // namespace pos::phone
