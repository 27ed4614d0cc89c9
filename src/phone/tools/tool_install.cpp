#include "phone/tools/tool_install.hpp"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>

#include <curl/curl.h>
#include <fmt/format.h>
#include <openssl/evp.h>
#include <zip.h>

#include "base/log.hpp"
#include "phone/tools/tool_location.hpp"

#include <spdlog/spdlog.h>

namespace pos::phone {
namespace fs = std::filesystem;
namespace {

constexpr curl_off_t kMaxDownload = 512LL << 20;
constexpr long kDownloadSeconds = 300;

auto install_log() { return log::target("app_lib::driver_download"); }

std::string os_text(const std::error_code& ec) { return ec.message(); }

bool has_file(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  return fs::exists(folder / std::string(name), ec) || fs::exists(folder / (std::string(name) + ".exe"), ec);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// One kind of tools: where it goes, what makes it complete, its texts.
struct ToolKind {
  const char* display_name;
  const char* folder;
  const char* archive;
  std::vector<std::string> tools;
  const char* debian_package;
  const char* incomplete;
  const char* replace_failed;
  const char* activate_failed;
  const char* not_found;
  std::atomic<bool>* running;
};

std::atomic<bool> g_adb_running{false};
std::atomic<bool> g_idevice_running{false};

const ToolKind& adb_kind() {
  static const ToolKind kind{"Android Debug Bridge (ADB)",
                             "platform-tools",
                             "adb_download.zip",
                             {"adb"},
                             "adb",
                             "Installation completed but adb.exe was not found.",
                             "Cannot replace the existing Android platform-tools: {}",
                             "Cannot activate the updated Android platform-tools: {}",
                             "Installation completed but adb.exe was not found.",
                             &g_adb_running};
  return kind;
}

const ToolKind& idevice_kind() {
  static const ToolKind kind{
      "libimobiledevice",
      "imobiledevice",
      "idevice_download.zip",
      {"idevice_id", "ideviceinfo", "idevicediagnostics"},
      "libimobiledevice-utils",
      "Downloaded iPhone toolkit is incomplete; the existing installation was preserved.",
      "Cannot replace the existing iPhone toolkit: {}",
      "Cannot activate the updated iPhone toolkit: {}",
      "Installation completed but idevice_id.exe was not found. The package may have changed structure. Try "
      "installing libimobiledevice manually.",
      &g_idevice_running};
  return kind;
}

Result<std::string> sha256_of_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(fmt::format("Cannot verify {}: {}", path.string(), os_text(std::error_code(errno, std::system_category()))));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
  std::vector<char> chunk(65536);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (in.bad()) return fail("Cannot verify downloaded toolkit: read error");
    EVP_DigestUpdate(md.get(), chunk.data(), static_cast<std::size_t>(in.gcount()));
  }
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_DigestFinal_ex(md.get(), digest, &length);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Moves the entries of the first folder (one or two deep) that holds one of
// the tools up into `staging`.
void flatten(const fs::path& staging, const std::vector<std::string>& tools) {
  const auto holds_tool = [&](const fs::path& folder) {
    for (const auto& tool : tools)
      if (has_file(folder, tool)) return true;
    return false;
  };
  bool complete = true;
  for (const auto& tool : tools) complete = complete && has_file(staging, tool);
  if (complete) return;
  const auto move_up = [&](const fs::path& from, const fs::path& remove) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(from, ec)) {
      std::error_code ignored;
      fs::rename(entry.path(), staging / entry.path().filename(), ignored);
    }
    remove_quietly(remove);
  };
  std::error_code ec;
  for (const auto& outer : fs::directory_iterator(staging, ec)) {
    if (!outer.is_directory()) continue;
    if (holds_tool(outer.path())) {
      move_up(outer.path(), outer.path());
      return;
    }
    std::error_code inner_ec;
    for (const auto& inner : fs::directory_iterator(outer.path(), inner_ec)) {
      if (inner.is_directory() && holds_tool(inner.path())) {
        move_up(inner.path(), outer.path());
        return;
      }
    }
  }
}

Result<std::string> install(const ToolKind& kind, const std::vector<ToolSource>& sources) {
  if (kind.running->exchange(true)) return fail(fmt::format("An installation of {} is already running", kind.display_name));
  struct Release {
    std::atomic<bool>* flag;
    ~Release() { flag->store(false); }
  } release{kind.running};

  if (sources.empty())
    return fail(fmt::format("No verified download source is configured; install the Debian package {}", kind.debian_package));
  const auto tools_dir = phone_tools_dir();
  if (!tools_dir) return fail("No folder for the phone tools is known (neither XDG_STATE_HOME nor HOME is set)");
  std::error_code ec;
  fs::create_directories(*tools_dir, ec);
  const auto installed = *tools_dir / kind.folder;
  const auto staging = *tools_dir / (std::string(kind.folder) + "-installing");
  const auto archive = *tools_dir / kind.archive;
  remove_quietly(staging);
  if (fs::create_directories(staging, ec); ec) return fail("Cannot create staging directory: " + os_text(ec));

  std::string last_error;
  bool taken = false;
  for (const auto& source : sources) {
    install_log()->info("Attempting download from {}", source.url);
    if (auto downloaded = download_file(source.url, archive); !downloaded) {
      install_log()->warn("Download failed from {}: {}", source.url, downloaded.error().message);
      last_error = downloaded.error().message;
      continue;
    }
    auto digest = sha256_of_file(archive);
    std::string rejection;
    if (!digest)
      rejection = digest.error().message;
    else if (!equal_ignoring_case(*digest, source.sha256))
      rejection = fmt::format("download checksum mismatch (expected {}, got {})", source.sha256, *digest);
    if (!rejection.empty()) {
      install_log()->warn("Rejected download from {}: {}", source.url, rejection);
      last_error = rejection;
      remove_quietly(archive);
      continue;
    }
    taken = true;
    break;
  }
  if (!taken) {
    remove_quietly(staging);
    return fail("All download sources failed. Last error: " + last_error);
  }

  install_log()->info("Extracting to {}", staging.string());
  TRY(extract_zip(archive, staging, kind.tools));
  flatten(staging, kind.tools);
  for (const auto& tool : kind.tools) {
    if (!dir_contains_file(staging, tool)) {
      remove_quietly(archive);
      remove_quietly(staging);
      return fail(kind.incomplete);
    }
  }
  if (fs::exists(installed, ec)) {
    fs::remove_all(installed, ec);
    if (ec) return fail(fmt::format(fmt::runtime(kind.replace_failed), os_text(ec)));
  }
  fs::rename(staging, installed, ec);
  if (ec) return fail(fmt::format(fmt::runtime(kind.activate_failed), os_text(ec)));
  remove_quietly(archive);

  if (!has_file(installed, kind.tools.front()) && !dir_contains_file(installed, kind.tools.front())) return fail(kind.not_found);
  if (&kind == &adb_kind())
    install_log()->info("ADB platform-tools installed successfully");
  else
    install_log()->info("libimobiledevice installed successfully at {}", installed.string());
  return installed.string();
}

size_t write_to_file(char* data, size_t size, size_t count, void* user) {
  auto* out = static_cast<std::FILE*>(user);
  return std::fwrite(data, size, count, out);
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 404 Not Found").
size_t keep_status_line(char* data, size_t size, size_t count, void* user) {
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    auto* reason = static_cast<std::string*>(user);
    const auto first = line.find(' ');
    const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    reason->clear();
    if (second != std::string_view::npos) {
      auto text = line.substr(second + 1);
      while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
      *reason = std::string(text);
    }
  }
  return size * count;
}

}  // namespace

std::vector<ToolSource> tool_sources_from_setting(const std::optional<std::string>& text) {
  if (!text) return {};
  auto sources = json::from_text<std::vector<ToolSource>>(*text);
  if (!sources) return {};
  return std::move(*sources);
}

Result<void> download_file(const std::string& url, const fs::path& target) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail("Failed to create HTTP client: curl_easy_init failed");
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(target.c_str(), "wb"), std::fclose);
  if (!out) return fail(fmt::format("Cannot create file {}: {}", target.string(), os_text(std::error_code(errno, std::system_category()))));
  std::string reason;
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kDownloadSeconds);
  curl_easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, kMaxDownload);
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, write_to_file);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, out.get());
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, keep_status_line);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reason);
  const auto rc = curl_easy_perform(curl.get());
  if (rc == CURLE_WRITE_ERROR) return fail("Write error: " + os_text(std::error_code(errno, std::system_category())));
  if (rc != CURLE_OK) return fail(std::string("Download failed: ") + (error[0] != '\0' ? error : curl_easy_strerror(rc)));
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299)
    return fail(reason.empty() ? fmt::format("Download returned HTTP {}", status)
                               : fmt::format("Download returned HTTP {} {}", status, reason));
  if (std::fflush(out.get()) != 0) return fail("Write error: " + os_text(std::error_code(errno, std::system_category())));
  return {};
}

Result<void> extract_zip(const fs::path& archive, const fs::path& folder, const std::vector<std::string>& executables) {
  int error = 0;
  zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return fail((error == ZIP_ER_OPEN || error == ZIP_ER_NOENT ? "Cannot open zip: " : "Invalid zip file: ") + text);
  }
  std::unique_ptr<zip_t, decltype(&zip_discard)> owned(zip, zip_discard);
  std::error_code ec;
  fs::create_directories(folder, ec);
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw_name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
    if (raw_name == nullptr) return fail(std::string("Zip entry error: ") + zip_strerror(zip));
    const std::string name(raw_name);
    if (name.find("..") != std::string::npos || name.empty() || name.front() == '/' || name.front() == '\\') continue;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16))
      continue;
    const auto out_path = folder / name;
    if (name.back() == '/' || name.back() == '\\') {
      fs::create_directories(out_path, ec);
      continue;
    }
    fs::create_directories(out_path.parent_path(), ec);
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> in(zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0), zip_fclose);
    if (!in) return fail(std::string("Zip entry error: ") + zip_strerror(zip));
    std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(out_path.c_str(), "wb"), std::fclose);
    if (!out) return fail(fmt::format("Cannot create {}: {}", out_path.string(), os_text(std::error_code(errno, std::system_category()))));
    std::vector<char> chunk(65536);
    while (true) {
      const auto n = zip_fread(in.get(), chunk.data(), chunk.size());
      if (n < 0) return fail(std::string("Extract error: ") + zip_file_strerror(in.get()));
      if (n == 0) break;
      if (std::fwrite(chunk.data(), 1, static_cast<std::size_t>(n), out.get()) != static_cast<std::size_t>(n))
        return fail("Extract error: " + os_text(std::error_code(errno, std::system_category())));
    }
    out.reset();
    bool executable = false;
    const auto base = out_path.filename().string();
    for (const auto& tool : executables) executable = executable || base == tool || base == tool + ".exe";
    ::chmod(out_path.c_str(), executable ? 0755 : 0644);
  }
  return {};
}

bool dir_contains_file(const fs::path& folder, std::string_view name) {
  if (has_file(folder, name)) return true;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_directory() && has_file(entry.path(), name)) return true;
  return false;
}

bool is_adb_installed() {
  const auto dir = phone_tools_dir();
  return dir && has_file(*dir / "platform-tools", "adb");
}

bool is_idevice_installed_locally() {
  const auto dir = phone_tools_dir();
  return dir && has_file(*dir / "imobiledevice", "idevice_id") && has_file(*dir / "imobiledevice", "ideviceinfo");
}

PhoneToolsStatus collect_phone_tools_status() {
  PhoneToolsStatus status;
  const auto dir = phone_tools_dir();
  if (dir) {
    std::error_code ignored;
    fs::create_directories(*dir, ignored);
    status.tools_dir = dir->string();
  }
  status.idevice = {"libimobiledevice", is_idevice_installed_locally() || is_idevice_tools_available(),
                    dir ? (*dir / "imobiledevice").string() : std::string(),
                    "iPhone USB tools (idevice_id, ideviceinfo, idevicediagnostics)"};
  status.adb = {"Android Debug Bridge (ADB)", is_adb_installed() || is_adb_available(),
                dir ? (*dir / "platform-tools").string() : std::string(), "Android USB debugging tools"};
  return status;
}

Result<std::string> install_adb(const std::vector<ToolSource>& sources) { return install(adb_kind(), sources); }

Result<std::string> install_idevice_tools(const std::vector<ToolSource>& sources) {
  return install(idevice_kind(), sources);
}

}  // namespace pos::phone
