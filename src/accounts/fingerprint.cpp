#include "accounts/fingerprint.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "db/settings.hpp"

namespace pos::accounts {
namespace {

constexpr std::array<std::string_view, 3> kPlaceholders{"None", "Default string", "To be filled by O.E.M."};

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n\v\f");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n\v\f");
  return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> read_value(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto value = trim(buffer.str());
  if (value.empty()) return std::nullopt;
  return value;
}

std::vector<std::string> as_list(std::optional<std::string> value) {
  if (!value) return {};
  return {std::move(*value)};
}

std::optional<std::string> cpu_identity(const std::filesystem::path& cpuinfo) {
  std::ifstream in(cpuinfo);
  if (!in) return std::nullopt;
  std::string vendor, family, model, stepping, line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
      if (!vendor.empty()) break;  // end of the first processor's block
      continue;
    }
    const auto key = trim(std::string_view(line).substr(0, colon));
    const auto value = trim(std::string_view(line).substr(colon + 1));
    if (key == "vendor_id" || key == "CPU implementer") vendor = value;
    else if (key == "cpu family" || key == "CPU architecture") family = value;
    else if (key == "model" || key == "CPU part") model = value;
    else if (key == "stepping" || key == "CPU revision") stepping = value;
  }
  if (vendor.empty()) return std::nullopt;
  return vendor + "-" + family + "-" + model + "-" + stepping;
}

bool is_placeholder(std::string_view value, std::initializer_list<std::string_view> skipped) {
  return std::find(skipped.begin(), skipped.end(), value) != skipped.end();
}

std::string hex_upper_groups(std::string_view input) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest.data());
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i > 0 && i % 2 == 0) out.push_back('-');
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0F]);
  }
  return out;
}

}  // namespace

std::string fingerprint_salt(db::Connection& connection) {
  auto value = db::read_setting_on(connection, kFingerprintSaltKey);
  if (value && *value && !(*value)->empty()) return **value;
  return std::string(kFingerprintSaltDefault);
}

FingerprintSources read_fingerprint_sources(const std::filesystem::path& root) {
  FingerprintSources out;
  out.cpu = as_list(cpu_identity(root / "proc/cpuinfo"));
  const auto dmi = root / "sys/class/dmi/id";
  out.board = as_list(read_value(dmi / "board_serial"));
  out.product = as_list(read_value(dmi / "product_serial"));
  std::error_code ec;
  std::vector<std::filesystem::path> blocks;
  for (const auto& entry : std::filesystem::directory_iterator(root / "sys/block", ec)) blocks.push_back(entry.path());
  std::sort(blocks.begin(), blocks.end());
  for (const auto& block : blocks) {
    const auto name = block.filename().string();
    if (name.starts_with("loop") || name.starts_with("ram") || name.starts_with("zram")) continue;
    auto serial = read_value(block / "device/serial");
    if (!serial) serial = read_value(block / "serial");
    if (serial) out.disks.push_back(std::move(*serial));
  }
  out.machine_id = read_value(root / "etc/machine-id");
  if (!out.machine_id) out.machine_id = read_value(root / "var/lib/dbus/machine-id");
  return out;
}

std::string fingerprint_from_sources(const FingerprintSources& sources, std::string_view salt) {
  std::string cpu = "UNKNOWN_CPU";
  if (!sources.cpu.empty()) cpu = trim(sources.cpu.front());

  std::optional<std::string> board;
  for (const auto& value : sources.board) {
    const auto clean = trim(value);
    if (!clean.empty() && !is_placeholder(clean, {kPlaceholders[0], kPlaceholders[1], kPlaceholders[2]})) {
      board = clean;
      break;
    }
  }
  for (std::size_t i = 0; !board && i < sources.product.size(); ++i) {
    const auto clean = trim(sources.product[i]);
    if (!clean.empty() && !is_placeholder(clean, {kPlaceholders[0], kPlaceholders[2]})) board = clean;
  }

  std::optional<std::string> disk;
  for (const auto& value : sources.disks) {
    const auto clean = trim(value);
    if (!clean.empty() && clean != "None") {
      disk = clean;
      break;
    }
  }
  std::optional<std::string> guid;
  if (sources.machine_id) {
    auto clean = trim(*sources.machine_id);
    if (!clean.empty()) guid = std::move(clean);
  }

  std::string input = "BRANTEL_HWID_V1:";
  input += cpu + ":" + board.value_or("UNKNOWN_MB") + ":" + disk.value_or("UNKNOWN_DISK") + ":" +
           guid.value_or("UNKNOWN_GUID") + ":" + std::string(salt);
  return hex_upper_groups(input);
}

std::string machine_fingerprint(std::string_view salt) {
  return fingerprint_from_sources(read_fingerprint_sources(), salt);
}

}  // namespace pos::accounts
