#include "pharmacy/rx_scan.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "db/db_error.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kTypeRefusal = "Only PNG, JPG, JPEG, and PDF files are allowed";
constexpr int kMaxNameTries = 1000;

std::unexpected<Error> copy_failure(std::string_view reason) {
  return db::sql_invalid_input_error_copy("Failed to copy Rx scan: " + std::string(reason));
}

std::string errno_text(int code) { return std::strerror(code); }

// The text after the last dot of the file name; empty without a dot or when
// the only dot opens the name (".pdf").
std::string_view extension_of(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

enum class ScanType { Png, Jpeg, Pdf };

std::optional<ScanType> scan_type_of(std::string_view extension) {
  std::string lower(extension);
  std::ranges::transform(lower, lower.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  if (lower == "png") return ScanType::Png;
  if (lower == "jpg" || lower == "jpeg") return ScanType::Jpeg;
  if (lower == "pdf") return ScanType::Pdf;
  return std::nullopt;
}

// A renamed file of another kind is refused like a wrong extension.
bool content_matches(ScanType type, const std::vector<char>& bytes) {
  auto starts_with = [&](std::string_view magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  switch (type) {
    case ScanType::Png: return starts_with(std::string_view("\x89PNG\r\n\x1a\n", 8));
    case ScanType::Jpeg: return starts_with("\xff\xd8\xff");
    case ScanType::Pdf: return starts_with("%PDF-");
  }
  return false;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now so that a failing close is seen.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// The whole source, refused unless it is a regular file within the size cap.
// O_NOFOLLOW refuses a link, O_NONBLOCK keeps a FIFO from hanging the open;
// the checks run on the opened file, so a swap after them changes nothing.
Result<std::vector<char>> read_source(std::string_view source_path) {
  const std::string path(source_path);
  FileDescriptor source(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (source.get() < 0) {
    const int code = errno;
    if (code == ELOOP) return copy_failure("not a regular file");
    return copy_failure(errno_text(code));
  }
  struct stat info {};
  if (::fstat(source.get(), &info) != 0) return copy_failure(errno_text(errno));
  if (!S_ISREG(info.st_mode)) return copy_failure("not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > kRxScanMaxBytes) return copy_failure("file is larger than 20 MiB");

  // Read one byte past the cap so a file that grew meanwhile is still refused.
  std::vector<char> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  while (true) {
    if (filled == bytes.size()) {
      if (bytes.size() > kRxScanMaxBytes) return copy_failure("file is larger than 20 MiB");
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, kRxScanMaxBytes + 1));
    }
    const ssize_t got = ::read(source.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return copy_failure(errno_text(errno));
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

Result<void> write_all(int fd, const std::vector<char>& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return copy_failure(errno_text(errno));
    }
    written += static_cast<std::size_t>(put);
  }
  return {};
}

}  // namespace

std::string rx_scan_reference_text(std::string_view reference) {
  std::string kept;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(reference.data());
  const auto length = static_cast<std::int32_t>(reference.size());
  std::int32_t at = 0;
  while (at < length) {
    const std::int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (c < 0) continue;  // a broken byte sequence is dropped
    const auto type = u_charType(c);
    const bool number = type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
    if (c == '-' || c == '_' || u_isUAlphabetic(c) || number)
      kept.append(reference.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
  }
  return kept;
}

Result<std::string> save_rx_scan(const std::filesystem::path& data_dir, std::string_view reference,
                                 std::string_view source_path, std::chrono::system_clock::time_point now) {
  const std::string_view extension = extension_of(source_path);
  const auto type = scan_type_of(extension);
  if (!type) return db::sql_invalid_input_error_copy(kTypeRefusal);
  if (data_dir.empty()) return db::sql_invalid_input_error_copy("Failed to resolve app data dir: no data folder is set");

  const std::vector<char> bytes = TRY(read_source(source_path));
  if (!content_matches(*type, bytes)) return db::sql_invalid_input_error_copy(kTypeRefusal);

  const std::filesystem::path folder = data_dir / "rx_scans";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return db::sql_invalid_input_error_copy("Failed to create rx_scans directory: " + ec.message());

  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const std::string stem = rx_scan_reference_text(reference) + "_" + std::to_string(seconds);
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string name =
        stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + "." + std::string(extension);
    const std::filesystem::path target = folder / name;
    // Scans hold health data: readable by the shop's account only.
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
      if (errno == EEXIST) continue;
      return copy_failure(errno_text(errno));
    }
    auto written = write_all(out.get(), bytes);
    if (written && out.close() != 0) written = copy_failure(errno_text(errno));
    if (!written) {
      std::filesystem::remove(target, ec);
      return std::unexpected(written.error());
    }
    return "rx_scans/" + name;
  }
  return copy_failure("too many scans with the same name");
}

}  // namespace pos::pharmacy
