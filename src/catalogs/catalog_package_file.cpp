#include "catalogs/catalog_package_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include "catalogs/bundle_rules.hpp"
#include "db/utf8.hpp"

namespace pos::catalogs {
namespace {

auto unreadable(std::string_view reason) { return fail(std::string(kPackageReadFailedPrefix) + std::string(reason)); }
auto unreadable_errno(int error) { return unreadable(std::generic_category().message(error)); }

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// A FIFO, a device or a folder is refused before it is read: reading one
// could block for ever or never end.
Result<void> check_kind_and_size(const struct stat& info) {
  if (!S_ISREG(info.st_mode)) return unreadable("not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxBundleBytes) return fail(std::string(kPackageTooLarge));
  return {};
}

}  // namespace

Result<std::string> read_catalog_package_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return unreadable_errno(errno);
  TRY(check_kind_and_size(info));

  // Non-blocking, so a file swapped for a FIFO after the check above cannot
  // hang the open; the descriptor is checked again below.
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return unreadable_errno(errno);
  if (::fstat(file.get(), &info) != 0) return unreadable_errno(errno);
  TRY(check_kind_and_size(info));

  // Room for one byte past the size read: a file that grew since is read on
  // up to one byte past the limit, which tells an oversized one.
  std::string text(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == text.size()) {
      if (text.size() > kMaxBundleBytes) break;
      text.resize(kMaxBundleBytes + 1);
    }
    const ssize_t got = ::read(file.get(), text.data() + filled, text.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return unreadable_errno(errno);
    }
    filled += static_cast<std::size_t>(got);
  }
  if (filled > kMaxBundleBytes) return fail(std::string(kPackageTooLarge));
  text.resize(filled);

  if (auto reason = db::utf8_error(text)) return unreadable(*reason);
  return text;
}

}  // namespace pos::catalogs
