#include "stock/waste_evidence.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <system_error>

#include "base/crypto_text.hpp"
#include "catalog/product_image_download.hpp"
#include "db/utf8.hpp"
#include "stock/base64_decode.hpp"

namespace pos::stock {
namespace {

namespace fs = std::filesystem;

struct AcceptedType {
  std::string_view media_type;
  std::string_view extension;
};

constexpr std::array<AcceptedType, 3> kAcceptedTypes = {{
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/webp", "webp"},
}};

std::string system_text(int error_number) { return std::generic_category().message(error_number); }

// The current time in nanoseconds and a random 64-bit number, each in
// lower-case hex without leading zeros: two saves never share a name.
std::string unique_file_stem(std::chrono::system_clock::time_point now) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::array<std::uint8_t, 8> bytes{};
  random_bytes(bytes);
  std::uint64_t random = 0;
  for (std::uint8_t byte : bytes) random = (random << 8) | byte;
  char text[40];
  const int length = std::snprintf(text, sizeof text, "%llx%llx", static_cast<unsigned long long>(nanos),
                                   static_cast<unsigned long long>(random));
  return std::string(text, static_cast<std::size_t>(length));
}

// The path as UTF-8 text, bytes that are not UTF-8 shown as U+FFFD.
std::string path_text(const fs::path& path) {
  const std::string raw = path.string();
  std::string text;
  text.reserve(raw.size());
  for (std::size_t at = 0; at < raw.size();) {
    const auto decoded = db::decode_utf8_char(raw, at);
    if (decoded.valid) text.append(raw, at, decoded.length);
    else text += "\xEF\xBF\xBD";
    at += decoded.length;
  }
  return text;
}

Result<void> write_file(const fs::path& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return fail("Could not save the photo: " + system_text(errno), ErrorKind::Io);
  const std::size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
  const int write_error = written == bytes.size() ? 0 : (errno != 0 ? errno : EIO);
  const int close_failed = std::fclose(file);
  if (write_error != 0) return fail("Could not save the photo: " + system_text(write_error), ErrorKind::Io);
  if (close_failed != 0) return fail("Could not save the photo: " + system_text(errno), ErrorKind::Io);
  return {};
}

Result<std::string> read_file(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return fail("Could not read the photo: " + system_text(errno), ErrorKind::Io);
  std::string bytes;
  std::array<char, 65536> buffer{};
  while (true) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
    bytes.append(buffer.data(), got);
    if (got < buffer.size()) break;
  }
  const bool failed = std::ferror(file) != 0;
  const int read_error = errno;
  std::fclose(file);
  if (failed) return fail("Could not read the photo: " + system_text(read_error != 0 ? read_error : EIO), ErrorKind::Io);
  return bytes;
}

// True when every component of `folder` starts `file`, compared one by one.
bool lies_within(const fs::path& folder, const fs::path& file) {
  auto f = file.begin();
  for (auto it = folder.begin(); it != folder.end(); ++it, ++f) {
    if (f == file.end() || *it != *f) return false;
  }
  return true;
}

std::string lower_ascii(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string_view media_type_of(const fs::path& path) {
  std::string extension = lower_ascii(path.extension().string());
  if (extension == ".jpg" || extension == ".jpeg") return "image/jpeg";
  if (extension == ".webp") return "image/webp";
  return "image/png";
}

}  // namespace

fs::path waste_evidence_dir(const fs::path& data_dir) {
  fs::path folder = data_dir / "waste_evidence";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder;
}

Result<std::string> save_waste_evidence(const fs::path& data_dir, std::string_view data_url,
                                        std::chrono::system_clock::time_point now) {
  constexpr std::string_view kScheme = "data:";
  constexpr std::string_view kMarker = ";base64,";
  if (data_url.size() < 5 || !data_url.starts_with(kScheme)) return fail("Unsupported image data", ErrorKind::InvalidInput);
  const std::string_view rest = data_url.substr(kScheme.size());
  const std::size_t marker = rest.find(kMarker);
  if (marker == std::string_view::npos) return fail("Unsupported image data", ErrorKind::InvalidInput);
  const std::string_view media_type = rest.substr(0, marker);
  const auto accepted = std::ranges::find(kAcceptedTypes, media_type, &AcceptedType::media_type);
  if (accepted == kAcceptedTypes.end())
    return fail("Only PNG, JPEG or WebP photos are supported", ErrorKind::InvalidInput);
  const std::string_view payload = rest.substr(marker + kMarker.size());
  if (payload.size() > kMaxEvidencePayloadBytes) return fail("That photo is too large", ErrorKind::InvalidInput);
  auto bytes = base64_decode_strict(payload);
  if (!bytes) return fail("Invalid image data: " + bytes.error().message, ErrorKind::InvalidInput);

  const fs::path path =
      waste_evidence_dir(data_dir) / (unique_file_stem(now) + "." + std::string(accepted->extension));
  TRY(write_file(path, *bytes));
  return path_text(path);
}

Result<fs::path> waste_evidence_path(const fs::path& data_dir, std::string_view path) {
  std::error_code error;
  const fs::path folder = fs::canonical(waste_evidence_dir(data_dir), error);
  if (error) return fail("Evidence folder unavailable: " + error.message(), ErrorKind::Io);
  const fs::path file = fs::canonical(fs::path(path), error);
  if (error) return fail("Evidence file unavailable: " + error.message(), ErrorKind::NotFound);
  if (!lies_within(folder, file)) return fail(std::string(kEvidenceOutsideFolder), ErrorKind::PermissionDenied);
  return file;
}

Result<std::string> read_waste_evidence(const fs::path& data_dir, std::string_view path) {
  const fs::path file = TRY(waste_evidence_path(data_dir, path));
  const std::string bytes = TRY(read_file(file));
  return "data:" + std::string(media_type_of(file)) + ";base64," + catalog::base64_encode(bytes);
}

}  // namespace pos::stock
