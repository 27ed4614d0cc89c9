#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <string>

#include "base/crypto_text.hpp"
#include "phone/security/companion_app.hpp"
#include "phone/security/companion_manifest.hpp"
#include "phone_security/security_scan_fixture.hpp"
#include "support/temp_dir.hpp"

namespace pos::phone {
namespace {

const std::string kApkBytes = "PK\x03\x04 a companion package, as far as these tests care";
const std::string kCert = sha256_hex("the shop's signing certificate");

// "AB:CD:…" upper case, as the tools print it.
std::string colon_upper(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    if (!out.empty()) out.push_back(':');
    for (char c : hex.substr(i, 2)) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

struct InstallSetup {
  std::string apk_sha256 = colon_upper(sha256_hex(kApkBytes));
  std::string cert_sha256 = kCert;
  std::string version_name = "1.4.0";
  bool apk_present = true;
  std::optional<std::string> apksigner = "Signer #1 certificate SHA-256 digest: " + kCert;
  std::optional<std::string> keytool;
  std::string install_output = "Performing Streamed Install\nSuccess";
  std::string dump = "Packages:\n  Package [com.brantel.security] (4a1b):\n    versionName=\"1.4.0\"\n";
};

std::string quoted_lines(const std::string& text) { return "cat <<'OUT'\n" + text + "\nOUT"; }

// Runs the install of `setup` and gives the answer text or "ERR: …".
std::string install(const InstallSetup& setup, test::OnlyFakeTools& tools) {
  test::TempDir assets;
  const auto dir = assets.path() / "assets" / "brantel-security";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "manifest.json") << R"({"apk_sha256":")" << setup.apk_sha256 << R"(","cert_sha256":")"
                                       << setup.cert_sha256 << R"(","package_id":"com.brantel.security",)"
                                       << R"("version_name":")" << setup.version_name
                                       << R"(","apk_file":"brantel-security.apk","notes":"ignored"})";
  if (setup.apk_present) std::ofstream(dir / "brantel-security.apk", std::ios::binary) << kApkBytes;
  if (setup.apksigner) tools.add("apksigner", quoted_lines(*setup.apksigner));
  if (setup.keytool) tools.add("keytool", quoted_lines(*setup.keytool));
  tools.add("adb", R"(case "$*" in
  version) echo ok;;
  *" install -r "*) )" + quoted_lines(setup.install_output) + R"(
    ;;
  *"dumpsys package"*) )" + quoted_lines(setup.dump) + R"(
    ;;
esac)");
  auto status = install_companion(" SER9 ", dir);
  std::string text = status ? json::to_text(*status) : "ERR: " + status.error().message;
  const std::string folder = dir.string();
  for (auto at = text.find(folder); at != std::string::npos; at = text.find(folder)) text.replace(at, folder.size(), "<dir>");
  return text;
}

TEST(CompanionInstall, ProvesTheApkInstallsItAndChecksThePhone) {
  test::OnlyFakeTools tools;
  const std::string apk_digest = sha256_hex(kApkBytes);
  EXPECT_EQ(install(InstallSetup{}, tools),
            R"({"installed":true,"package_id":"com.brantel.security","version_name":"1.4.0","apk_sha256":")" +
                apk_digest + R"(","cert_verified":true,"cert_check_note":"apksigner cert SHA-256 matched manifest"})");
}

TEST(CompanionInstall, OutcomesOfEachStep) {
  const std::string not_verified =
      "cert SHA-256 not verified: apksigner/keytool unavailable; relying on apk_sha256 + post-install dumpsys "
      "package identity";
  struct Case {
    const char* what;
    InstallSetup setup;
    std::string expected;  // "ERR: …", or a part of the answer
  };
  auto with = [](auto change) {
    InstallSetup s;
    change(s);
    return s;
  };
  const std::string other = std::string(64, 'e');
  const Case cases[] = {
      {"no APK", with([](InstallSetup& s) { s.apk_present = false; }),
       "ERR: Bundled APK missing at <dir>/brantel-security.apk — build step must copy the signed APK (see "
       "assets/brantel-security/README.md)"},
      {"placeholder digest", with([](InstallSetup& s) { s.apk_sha256 = "placeholder"; }),
       "ERR: manifest apk_sha256 is a placeholder or invalid — CI/build must fill real hashes before install"},
      {"other digest", with([&](InstallSetup& s) { s.apk_sha256 = other; }),
       "ERR: APK SHA-256 mismatch (refusing install). expected=" + other + " actual=" + sha256_hex(kApkBytes)},
      {"certificate of someone else", with([&](InstallSetup& s) { s.apksigner = "Signer #1 certificate SHA-256 digest: " + other; }),
       "ERR: apksigner cert SHA-256 mismatch: expected=" + kCert + " actual=" + other},
      {"keytool when apksigner is absent", with([](InstallSetup& s) {
         s.apksigner.reset();
         s.keytool = "Certificate fingerprints:\n\t SHA1: 00:11\n\t SHA256: " + colon_upper(kCert);
       }),
       R"("cert_verified":true,"cert_check_note":"keytool cert SHA-256 matched manifest"})"},
      {"no certificate tool", with([](InstallSetup& s) { s.apksigner.reset(); }),
       R"("cert_verified":false,"cert_check_note":")" + not_verified + "\"}"},
      {"certificate placeholder", with([](InstallSetup& s) { s.cert_sha256 = "placeholder"; }),
       R"("cert_verified":false,"cert_check_note":"manifest cert_sha256 placeholder/invalid — skipped cert tool check"})"},
      {"install refused", with([](InstallSetup& s) { s.install_output = "Performing Streamed Install\nFailure [INSTALL_FAILED_OLDER_SDK]"; }),
       "ERR: adb install failed: Performing Streamed Install\nFailure [INSTALL_FAILED_OLDER_SDK]"},
      {"silent install, dump decides", with([](InstallSetup& s) { s.install_output = ""; }), R"("installed":true)"},
      {"package not in the dump", with([](InstallSetup& s) { s.dump = "Unable to find package"; }),
       "ERR: APK installed but package com.brantel.security not found in dumpsys"},
      {"older version on the phone", with([](InstallSetup& s) { s.dump = "packageName=com.brantel.security\nversionName=1.3.9"; }),
       "ERR: installed versionName 1.3.9 does not match manifest 1.4.0"},
      {"placeholder version", with([](InstallSetup& s) {
         s.version_name = "1.4.0-placeholder";
         s.dump = "packageName=com.brantel.security\nversionName=1.3.9";
       }),
       R"("version_name":"1.3.9")"},
      {"dump without a version", with([](InstallSetup& s) { s.dump = "Package [COM.BRANTEL.SECURITY]"; }),
       R"("version_name":null)"},
  };
  for (const auto& c : cases) {
    test::OnlyFakeTools tools;
    const std::string answer = install(c.setup, tools);
    if (c.expected.starts_with("ERR: ")) {
      EXPECT_EQ(answer, c.expected) << c.what;
    } else {
      EXPECT_NE(answer.find(c.expected), std::string::npos) << c.what << ": " << answer;
    }
  }
}

TEST(CompanionInstall, ManifestRefusals) {
  test::TempDir dir;
  auto with_manifest = [&](const std::string& text) {
    std::ofstream(dir.path() / "manifest.json") << text;
    auto read = read_companion_manifest(dir.path());
    return read ? std::string("ok") : read.error().message;
  };
  EXPECT_TRUE(read_companion_manifest(dir.path() / "none").error().message.starts_with(
      "Cannot read Brantel Security manifest at " + (dir.path() / "none" / "manifest.json").string() + ": "));
  EXPECT_TRUE(with_manifest("{").starts_with("Invalid Brantel Security manifest.json: "));
  EXPECT_TRUE(with_manifest(R"({"apk_sha256":"","cert_sha256":"","package_id":"com.brantel.security","version_name":""})")
                  .starts_with("Invalid Brantel Security manifest.json: missing field `apk_file`"));
  EXPECT_EQ(with_manifest(R"({"apk_sha256":"","cert_sha256":"","package_id":"com.other","version_name":"","apk_file":"a"})"),
            "manifest package_id must be com.brantel.security, got com.other");
  EXPECT_EQ(with_manifest(R"({"apk_sha256":"","cert_sha256":"","package_id":"com.brantel.security","version_name":"","apk_file":"  "})"),
            "manifest apk_file is empty");
  EXPECT_EQ(normalize_digest("  AB:cd:EF:0g  "), "abcdef0");
}

TEST(CompanionInstall, CompanionFolderPrefersTheFirstThatExists) {
  test::TempDir root;
  const auto exe = root.path() / "bin";
  const auto source = root.path() / "src";
  EXPECT_EQ(choose_companion_dir(exe, source), source / "assets" / "brantel-security");
  EXPECT_EQ(choose_companion_dir(exe, {}), exe / "assets" / "brantel-security");
  std::filesystem::create_directories(exe / "resources" / "assets" / "brantel-security");
  EXPECT_EQ(choose_companion_dir(exe, source), exe / "resources" / "assets" / "brantel-security");
  std::filesystem::create_directories(exe / "assets" / "brantel-security");
  EXPECT_EQ(choose_companion_dir(exe, source), exe / "assets" / "brantel-security");
}

TEST(CompanionDevice, StatusDescribesWhatItFinds) {
  test::OnlyFakeTools tools;
  auto status = [&] { return json::to_text(companion_status(" SER9 ").value()); };
  EXPECT_EQ(status(), R"({"adb_present":false,"adb_path":"adb","device_serial":"SER9","device_state":"adb_missing",)"
                      R"("app_installed":false,"app_version":null,"package_id":"com.brantel.security"})");
  tools.add("adb", test::FakeTools::log_args() + R"(
case "$*" in
  version) echo ok;;
  *get-state*) exit 0;;
esac)");
  EXPECT_NE(status().find(R"("device_state":"unknown","app_installed":false,"app_version":null)"), std::string::npos);
  EXPECT_EQ(tools.calls("adb").back(), (std::vector<std::string>{"-s", "SER9", "get-state"}));  // no dump

  tools.add("adb", R"(case "$*" in
  version) echo ok;;
  *get-state*) echo "error: device unauthorized" >&2; exit 1;;
  devices*) printf 'List of devices attached\nSER9\tdevice\n';;
  *dumpsys*) printf 'packageName=com.brantel.security\n    versionName=2.0\n';;
esac)");
  EXPECT_NE(status().find(R"("device_state":"device","app_installed":true,"app_version":"2.0")"), std::string::npos)
      << status();
  tools.add("adb", R"(case "$*" in
  version) echo ok;;
  *get-state*) echo "error: no devices" >&2; exit 1;;
esac)");
  EXPECT_NE(status().find(R"("device_state":"unavailable:error: no devices")"), std::string::npos) << status();
  EXPECT_EQ(companion_status("  ").error().message, "serial is required");
}

TEST(CompanionDevice, RemovalsAndTheirRefusals) {
  test::OnlyFakeTools tools;
  EXPECT_EQ(uninstall_companion("S").error().message, "ADB is not available");
  tools.add("adb", test::FakeTools::log_args() + R"(
case "$*" in
  version) echo ok;;
  *"uninstall com.brantel.security"*) ;;
  *"uninstall com.shady.app"*) ;;
  *"uninstall org.fine.app"*) echo Success;;
esac)");
  EXPECT_EQ(uninstall_companion(" S ").value(), true);  // empty output counts as removed
  EXPECT_EQ(uninstall_package("S", "com.shady.app").value(), false);  // but not for another app
  EXPECT_EQ(uninstall_package("S", " org.fine.app ").value(), true);
  EXPECT_EQ(tools.calls("adb").back(), (std::vector<std::string>{"-s", "S", "uninstall", "org.fine.app"}));

  const std::pair<const char*, const char*> refusals[] = {
      {" com.brantel.security ", "Refusing to uninstall the Brantel Security companion from this action"},
      {"   ", "package_name is required"},
      {"com.evil;reboot", "invalid package_name"},
      {"com.evil-app", "invalid package_name"},
      {"com.android.chrome", "refusing to uninstall a protected system package"},
      {"android.ext.services", "refusing to uninstall a protected system package"},
      {"com.miui.home", "refusing to uninstall a protected system package"},
  };
  const auto before = tools.calls("adb").size();
  for (const auto& [name, text] : refusals) {
    auto removed = uninstall_package("S", name);
    ASSERT_FALSE(removed) << name;
    EXPECT_EQ(removed.error().message, text) << name;
  }
  EXPECT_EQ(tools.calls("adb").size(), before + std::size(refusals));  // only the availability probes
  EXPECT_EQ(check_uninstall_target("Com.Android.chrome"), std::nullopt);
}

TEST(CompanionDevice, PackageDumpReading) {
  EXPECT_EQ(parse_version_name("  versionName=\r\n versionName=\"1.4.0\"\r\nversionName=9"), "1.4.0");
  EXPECT_EQ(parse_version_name("VersionName=1"), std::nullopt);
  EXPECT_TRUE(companion_package_present("PackageName=x"));
  EXPECT_TRUE(companion_package_present("com.brantel.security versionName=1"));
  EXPECT_FALSE(companion_package_present("com.brantel.security versionname=1"));
  EXPECT_FALSE(companion_package_present("Package [com.brantel.securityx]"));
}

}  // namespace
}  // namespace pos::phone
