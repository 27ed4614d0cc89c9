// Installing the phone tools from configured, digest-checked sources served
// by a loopback HTTP server: refused and failing sources, the archive checks
// (zip slip, symbolic links, modes), flattening, and an existing
// installation kept when a new one is incomplete.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "catalog/lookup_fake_http.hpp"
#include "fake_tools.hpp"
#include "phone/tools/tool_install.hpp"
#include "phone/tools/tool_location.hpp"

namespace pos::test {
namespace {

namespace fs = std::filesystem;

struct ZipEntry {
  std::string name;
  std::string content;
  bool symlink = false;
};

// Writes a ZIP archive with Python's zipfile module and answers its bytes.
std::string make_zip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  std::ostringstream script;
  script << "import zipfile\nz = zipfile.ZipFile(" << std::quoted(path.string()) << ", 'w')\n";
  for (const auto& e : entries) {
    script << "i = zipfile.ZipInfo(" << std::quoted(e.name) << ")\n";
    if (e.symlink) script << "i.external_attr = 0o120777 << 16\n";
    std::string hex;
    for (unsigned char c : e.content) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
    script << "z.writestr(i, bytes.fromhex('" << hex << "'))\n";
  }
  script << "z.close()\n";
  const auto script_path = path.string() + ".py";
  std::ofstream(script_path) << script.str();
  EXPECT_EQ(std::system(("python3 '" + script_path + "'").c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string sha256_hex(const fs::path& path) {
  const auto out = path.string() + ".sha";
  std::system(("sha256sum '" + path.string() + "' | cut -c1-64 > '" + out + "'").c_str());
  std::ifstream in(out);
  std::string hex;
  in >> hex;
  return hex;
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

class ToolInstallTest : public ::testing::Test {
 protected:
  FakeHttpServer::Reply zip_reply(const std::string& bytes) {
    return FakeHttpServer::Reply{.status = 200, .body = bytes, .content_type = "application/zip"};
  }
  FakeTools tools_;
  FakeHttpServer server_;
  fs::path tools_dir() const { return *phone::phone_tools_dir(); }
};

TEST_F(ToolInstallTest, SourcesAreTriedInOrderAndCheckedBeforeUnpacking) {
  const auto good = make_zip(tools_.root() / "good.zip",
                             {{"suite/bin/idevice_id", "#!/bin/sh\n"},
                              {"suite/bin/ideviceinfo", "#!/bin/sh\n"},
                              {"suite/bin/idevicediagnostics", "#!/bin/sh\n"},
                              {"suite/bin/libplist.so", "lib"},
                              {"../escape", "x"},
                              {"/abs", "x"},
                              {"suite/bin/link", "/etc/passwd", true}});
  const auto digest = sha256_hex(tools_.root() / "good.zip");
  server_.route("/wrong.zip", zip_reply(good));
  server_.route("/good.zip", zip_reply(good));

  EXPECT_EQ(phone::install_idevice_tools({}).error().message,
            "No verified download source is configured; install the Debian package libimobiledevice-utils");
  EXPECT_EQ(server_.count(), 0u);

  const auto failed = phone::install_idevice_tools(
      {{server_.url("/missing.zip"), digest}, {server_.url("/wrong.zip"), std::string(64, '0')}});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "All download sources failed. Last error: download checksum mismatch (expected " +
                                        std::string(64, '0') + ", got " + digest + ")");
  EXPECT_FALSE(fs::exists(tools_dir() / "idevice_download.zip"));
  const auto only_missing = phone::install_idevice_tools({{server_.url("/missing.zip"), digest}});
  EXPECT_EQ(only_missing.error().message, "All download sources failed. Last error: Download returned HTTP 404 Not Found");

  std::string upper = digest;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto installed = phone::install_idevice_tools(
      {{server_.url("/missing.zip"), digest}, {server_.url("/good.zip"), upper}});
  ASSERT_TRUE(installed) << installed.error().message;
  const auto folder = tools_dir() / "imobiledevice";
  EXPECT_EQ(*installed, folder.string());
  // Two folders deep, flattened; the tools executable, the rest not.
  EXPECT_EQ(mode_of(folder / "idevice_id"), 0755u);
  EXPECT_EQ(mode_of(folder / "libplist.so"), 0644u);
  EXPECT_FALSE(fs::exists(folder / "link"));
  EXPECT_FALSE(fs::exists(tools_dir() / "escape"));
  EXPECT_FALSE(fs::exists(tools_dir() / ".." / "escape"));
  EXPECT_FALSE(fs::exists(tools_dir() / "imobiledevice-installing"));
  EXPECT_FALSE(fs::exists(tools_dir() / "idevice_download.zip"));
  EXPECT_TRUE(phone::is_idevice_installed_locally());

  // An incomplete toolkit keeps what is installed.
  const auto partial = make_zip(tools_.root() / "partial.zip", {{"idevice_id", "x"}, {"ideviceinfo", "x"}});
  server_.route("/partial.zip", zip_reply(partial));
  const auto refused = phone::install_idevice_tools({{server_.url("/partial.zip"), sha256_hex(tools_.root() / "partial.zip")}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Downloaded iPhone toolkit is incomplete; the existing installation was preserved.");
  EXPECT_TRUE(fs::exists(folder / "idevicediagnostics"));
  EXPECT_FALSE(fs::exists(tools_dir() / "imobiledevice-installing"));
}

TEST_F(ToolInstallTest, AndroidToolsAndTheStatus) {
  // Only the fake tools on the search path (this machine may have real ones).
  const std::string full_path = std::getenv("PATH");
  ::setenv("PATH", (tools_.root() / "bin").c_str(), 1);
  auto status = phone::collect_phone_tools_status();
  ::setenv("PATH", full_path.c_str(), 1);
  EXPECT_FALSE(status.adb.installed);
  EXPECT_EQ(status.adb.install_path, (tools_dir() / "platform-tools").string());
  EXPECT_EQ(status.tools_dir, tools_dir().string());
  EXPECT_EQ(status.idevice.name, "libimobiledevice");
  EXPECT_EQ(status.adb.description, "Android USB debugging tools");

  const auto archive = make_zip(tools_.root() / "pt.zip", {{"platform-tools/adb", "#!/bin/sh\necho adb\n"},
                                                           {"platform-tools/fastboot", "x"}});
  server_.route("/pt.zip", zip_reply(archive));
  EXPECT_EQ(phone::install_adb({}).error().message,
            "No verified download source is configured; install the Debian package adb");
  const auto installed = phone::install_adb({{server_.url("/pt.zip"), sha256_hex(tools_.root() / "pt.zip")}});
  ASSERT_TRUE(installed) << installed.error().message;
  EXPECT_EQ(*installed, (tools_dir() / "platform-tools").string());
  EXPECT_EQ(phone::adb_executable_path(), (tools_dir() / "platform-tools" / "adb").string());
  EXPECT_EQ(phone::run_adb({"version"}).value_or("failed"), "adb");
  status = phone::collect_phone_tools_status();
  EXPECT_TRUE(status.adb.installed);

  // A second installation of one kind while one runs is refused.
  server_.route("/slow.zip", FakeHttpServer::Reply{.status = 200, .body = archive, .content_type = "application/zip",
                                                  .head_delay = std::chrono::milliseconds(1500)});
  std::thread first([&] { (void)phone::install_adb({{server_.url("/slow.zip"), sha256_hex(tools_.root() / "pt.zip")}}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto second = phone::install_adb({{server_.url("/pt.zip"), sha256_hex(tools_.root() / "pt.zip")}});
  first.join();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "An installation of Android Debug Bridge (ADB) is already running");
}

}  // namespace
}  // namespace pos::test
