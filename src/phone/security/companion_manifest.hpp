// The shop's companion application as the program carries it: a folder
// "assets/brantel-security" holding the signed APK and "manifest.json", which
// pins the APK's digest, its signing certificate's digest, its package id and
// its version.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "json/json.hpp"

namespace pos::phone {

struct ApkManifest {
  std::string apk_sha256;
  std::string cert_sha256;
  std::string package_id;
  std::string version_name;
  std::string apk_file;
  friend bool operator==(const ApkManifest&, const ApkManifest&) = default;
};
POS_RECORD(ApkManifest, "ApkManifest", field("apk_sha256", &ApkManifest::apk_sha256, required),
           field("cert_sha256", &ApkManifest::cert_sha256, required),
           field("package_id", &ApkManifest::package_id, required),
           field("version_name", &ApkManifest::version_name, required),
           field("apk_file", &ApkManifest::apk_file, required));

// The manifest from its JSON text (the whole text; whitespace may follow).
Result<ApkManifest> read_apk_manifest(std::string_view text);

// The companion folder: beside the running program, then in "resources"
// beside it; development builds look in the source tree first. When none
// exists, the first candidate all the same, so that messages name it.
std::filesystem::path companion_assets_dir();
// The same choice among explicit candidates (the executable's folder and,
// in development builds, the source tree's).
std::filesystem::path choose_companion_dir(const std::filesystem::path& exe_dir,
                                           const std::filesystem::path& source_dir);

// "manifest.json" of `folder`, read and checked: package id and APK file name.
Result<ApkManifest> read_companion_manifest(const std::filesystem::path& folder);

// Trimmed, lower-cased, every character but 0-9 and a-f dropped.
std::string normalize_digest(std::string_view text);

}  // namespace pos::phone
