#include "phone/security/companion_manifest.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "db/value_helpers.hpp"
#include "phone/tools/android_reader.hpp"

namespace pos::phone {
namespace {

std::filesystem::path assets_below(const std::filesystem::path& base) { return base / "assets" / "brantel-security"; }

bool folder_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

std::filesystem::path executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path();
}

}  // namespace

Result<ApkManifest> read_apk_manifest(std::string_view text) { return json::from_text<ApkManifest>(text); }

std::filesystem::path choose_companion_dir(const std::filesystem::path& exe_dir,
                                           const std::filesystem::path& source_dir) {
  std::vector<std::filesystem::path> candidates;
  if (!source_dir.empty()) candidates.push_back(assets_below(source_dir));
  if (!exe_dir.empty()) {
    candidates.push_back(assets_below(exe_dir));
    candidates.push_back(assets_below(exe_dir / "resources"));
  }
  if (candidates.empty()) return assets_below(".");
  for (const auto& candidate : candidates) {
    if (folder_exists(candidate)) return candidate;
  }
  return candidates.front();
}

std::filesystem::path companion_assets_dir() {
  // Release builds read the companion only from beside the installed program.
#if defined(NDEBUG) || !defined(POS_SOURCE_DIR)
  return choose_companion_dir(executable_dir(), {});
#else
  return choose_companion_dir(executable_dir(), POS_SOURCE_DIR);
#endif
}

Result<ApkManifest> read_companion_manifest(const std::filesystem::path& folder) {
  const auto path = folder / "manifest.json";
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return fail("Cannot read Brantel Security manifest at " + path.string() + ": " +
                std::error_code(errno, std::generic_category()).message());
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto manifest = read_apk_manifest(text.str());
  if (!manifest) return fail("Invalid Brantel Security manifest.json: " + manifest.error().message);
  if (manifest->package_id != kCompanionPackageId) {
    return fail("manifest package_id must be " + std::string(kCompanionPackageId) + ", got " + manifest->package_id);
  }
  if (db::trim_unicode(manifest->apk_file).empty()) return fail("manifest apk_file is empty");
  return std::move(*manifest);
}

std::string normalize_digest(std::string_view text) {
  std::string out;
  for (char c : db::trim_unicode(text)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) out.push_back(c);
  }
  return out;
}

}  // namespace pos::phone
