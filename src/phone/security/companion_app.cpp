#include "phone/security/companion_app.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>
#include <system_error>

#include <openssl/evp.h>

#include "base/crypto_text.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "phone/security/companion_manifest.hpp"
#include "phone/tools/android_reader.hpp"
#include "phone/tools/tool_location.hpp"
#include "phone/tools/tool_runner.hpp"

namespace pos::phone {
namespace {

using namespace std::chrono_literals;

constexpr auto kInstallLimit = 120s;
constexpr auto kAdbStepLimit = 30s;
constexpr auto kCertToolLimit = 30s;
constexpr std::size_t kHashChunk = 65'536;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string system_error_text() { return std::error_code(errno, std::generic_category()).message(); }

// The digest a certificate tool printed on its first line that `matches`.
template <class Match>
std::optional<std::string> digest_from_tool(const ToolCommand& command, Match matches) {
  auto run = run_with_time_limit(command, kCertToolLimit);
  if (!run) return std::nullopt;
  const std::string text = db::utf8_lossy(run->stdout_bytes);
  for (std::string_view line : tool_lines(text)) {
    const std::string low = lower(line);
    const auto colon = line.find(':');
    if (matches(low) && colon != std::string_view::npos) return normalize_digest(line.substr(colon + 1));
  }
  return std::nullopt;
}

std::pair<bool, std::string> compare_cert(std::string_view tool, const std::string& wanted, const std::string& actual) {
  if (actual == wanted) return {true, std::string(tool) + " cert SHA-256 matched manifest"};
  return {false, std::string(tool) + " cert SHA-256 mismatch: expected=" + wanted + " actual=" + actual};
}

Result<std::string> adb_on(std::string_view serial, std::vector<std::string> args, std::chrono::seconds limit) {
  return run_adb_with_timeout(adb_device_args(serial, std::move(args)), limit);
}

Result<std::string> package_dump(std::string_view serial) {
  return adb_on(serial, {"shell", "dumpsys", "package", std::string(kCompanionPackageId)}, kAdbStepLimit);
}

Result<std::string> checked_serial(std::string_view serial, bool need_adb) {
  std::string trimmed(db::trim_unicode(serial));
  if (trimmed.empty()) return fail("serial is required");
  if (need_adb && !is_adb_available()) return fail("ADB is not available");
  return trimmed;
}

}  // namespace

Result<std::string> verify_apk_sha256(const std::filesystem::path& apk, std::string_view expected) {
  std::ifstream in(apk, std::ios::binary);
  if (!in) return fail("Cannot open " + apk.string() + ": " + system_error_text());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return fail("Read error on " + apk.string() + ": digest unavailable");
  std::vector<char> chunk(kHashChunk);
  for (;;) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = in.gcount();
    if (got > 0) EVP_DigestUpdate(md.get(), chunk.data(), static_cast<std::size_t>(got));
    if (in.eof()) break;
    if (!in) return fail("Read error on " + apk.string() + ": " + system_error_text());
  }
  std::array<std::uint8_t, 32> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(md.get(), digest.data(), &length);
  const std::string actual = lower_hex(digest);
  const std::string wanted = normalize_digest(expected);
  if (wanted.size() != 64) {
    return fail("manifest apk_sha256 is a placeholder or invalid — CI/build must fill real hashes before install");
  }
  if (actual != wanted) return fail("APK SHA-256 mismatch (refusing install). expected=" + wanted + " actual=" + actual);
  return actual;
}

std::pair<bool, std::string> check_apk_certificate(const std::filesystem::path& apk, std::string_view expected) {
  const std::string wanted = normalize_digest(expected);
  if (wanted.size() != 64) return {false, "manifest cert_sha256 placeholder/invalid — skipped cert tool check"};
  if (auto digest = digest_from_tool(ToolCommand{"apksigner", {"verify", "--print-certs", apk.string()}},
                                     [](const std::string& low) { return contains(low, "sha-256") && contains(low, "digest"); })) {
    return compare_cert("apksigner", wanted, *digest);
  }
  if (auto digest = digest_from_tool(ToolCommand{"keytool", {"-printcert", "-jarfile", apk.string()}},
                                     [](const std::string& low) { return contains(low, "sha256:") || contains(low, "sha-256:"); })) {
    return compare_cert("keytool", wanted, *digest);
  }
  return {false, "cert SHA-256 not verified: apksigner/keytool unavailable; relying on apk_sha256 + post-install dumpsys package identity"};
}

bool companion_package_present(std::string_view dump) {
  const std::string low = lower(dump);
  if (contains(low, "packagename=")) return true;
  if (contains(low, "package [" + lower(kCompanionPackageId) + "]")) return true;
  return contains(dump, kCompanionPackageId) && contains(dump, "versionName=");
}

std::optional<std::string> parse_version_name(std::string_view dump) {
  for (std::string_view raw : tool_lines(dump)) {
    const std::string_view line = db::trim_unicode(raw);
    if (!line.starts_with("versionName=")) continue;
    std::string_view value = db::trim_unicode(line.substr(12));
    while (!value.empty() && value.front() == '"') value.remove_prefix(1);
    while (!value.empty() && value.back() == '"') value.remove_suffix(1);
    if (!value.empty()) return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::string> check_uninstall_target(std::string_view package_name) {
  const std::string_view name = db::trim_unicode(package_name);
  if (name == kCompanionPackageId) return "Refusing to uninstall the Brantel Security companion from this action";
  if (name.empty()) return "package_name is required";
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
    if (!ok) return "invalid package_name";
  }
  static constexpr std::array<std::string_view, 5> kProtected = {"com.android.", "android.", "com.google.android.",
                                                                 "com.samsung.android.", "com.miui."};
  for (std::string_view prefix : kProtected) {
    if (name.starts_with(prefix)) return "refusing to uninstall a protected system package";
  }
  return std::nullopt;
}

Result<CompanionApkStatus> install_companion(std::string_view serial_in, const std::filesystem::path& companion_dir) {
  const std::string serial = TRY(checked_serial(serial_in, true));
  const ApkManifest manifest = TRY(read_companion_manifest(companion_dir));
  const std::filesystem::path apk = companion_dir / manifest.apk_file;
  std::error_code ec;
  if (!std::filesystem::exists(apk, ec)) {
    return fail("Bundled APK missing at " + apk.string() +
                " — build step must copy the signed APK (see assets/brantel-security/README.md)");
  }
  const std::string apk_sha256 = TRY(verify_apk_sha256(apk, manifest.apk_sha256));
  auto [cert_verified, cert_note] = check_apk_certificate(apk, manifest.cert_sha256);
  if (contains(cert_note, "mismatch")) return fail(cert_note);

  auto installed = adb_on(serial, {"install", "-r", apk.string()}, kInstallLimit);
  if (!installed) return fail("adb install failed: " + installed.error().message);
  const std::string low = lower(*installed);
  if (!contains(low, "success") && !installed->empty() && (contains(low, "failure") || contains(low, "error"))) {
    return fail("adb install failed: " + *installed);
  }

  auto dump = package_dump(serial);
  if (!dump) return fail("post-install dumpsys failed: " + dump.error().message);
  if (!companion_package_present(*dump)) {
    return fail("APK installed but package " + std::string(kCompanionPackageId) + " not found in dumpsys");
  }
  std::optional<std::string> version = parse_version_name(*dump);
  const std::string expected(db::trim_unicode(manifest.version_name));
  if (!expected.empty() && !contains(expected, "placeholder") && version && *version != expected) {
    return fail("installed versionName " + *version + " does not match manifest " + expected);
  }
  return CompanionApkStatus{true, std::string(kCompanionPackageId), std::move(version), apk_sha256, cert_verified,
                            std::move(cert_note)};
}

Result<AdbDeviceStatus> companion_status(std::string_view serial_in) {
  const std::string serial = TRY(checked_serial(serial_in, false));
  AdbDeviceStatus status;
  status.adb_present = is_adb_available();
  status.adb_path = adb_executable_path();
  status.device_serial = serial;
  status.package_id = std::string(kCompanionPackageId);
  if (!status.adb_present) {
    status.device_state = "adb_missing";
    return status;
  }
  auto state = adb_on(serial, {"get-state"}, kAdbStepLimit);
  if (state) {
    status.device_state = state->empty() ? "unknown" : *state;
  } else {
    const auto serials = list_adb_device_serials();
    status.device_state = std::find(serials.begin(), serials.end(), serial) != serials.end()
                              ? "device"
                              : "unavailable:" + state.error().message;
  }
  if (status.device_state.starts_with("device")) {
    if (auto dump = package_dump(serial)) {
      status.app_installed = companion_package_present(*dump);
      if (status.app_installed) status.app_version = parse_version_name(*dump);
    }
  }
  return status;
}

Result<bool> uninstall_companion(std::string_view serial_in) {
  const std::string serial = TRY(checked_serial(serial_in, true));
  auto out = adb_on(serial, {"uninstall", std::string(kCompanionPackageId)}, kAdbStepLimit);
  if (!out) return fail("adb uninstall failed: " + out.error().message);
  return out->empty() || contains(lower(*out), "success");
}

Result<bool> uninstall_package(std::string_view serial_in, std::string_view package_name) {
  const std::string serial = TRY(checked_serial(serial_in, true));
  if (auto refusal = check_uninstall_target(package_name)) return fail(*refusal);
  auto out = adb_on(serial, {"uninstall", std::string(db::trim_unicode(package_name))}, kAdbStepLimit);
  if (!out) return fail("adb uninstall failed: " + out.error().message);
  return contains(lower(*out), "success");
}

}  // namespace pos::phone
