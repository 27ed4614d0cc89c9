#include "backup/xlsx_workbook.hpp"

#include <cerrno>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace pos::backup {
namespace {

std::string os_error_text(int code) { return std::error_code(code, std::system_category()).message(); }

std::string memory_file_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

}  // namespace

Result<void> xlsx_check(lxw_error error) {
  if (error == LXW_NO_ERROR) return {};
  return fail(lxw_strerror(error));
}

Result<XlsxWorkbook> XlsxWorkbook::create() {
  const int fd = ::memfd_create("workbook.xlsx", MFD_CLOEXEC);
  if (fd < 0) return fail("Failed to create the workbook: " + os_error_text(errno), ErrorKind::Io);
  lxw_workbook* workbook = workbook_new(memory_file_path(fd).c_str());
  if (workbook == nullptr) {
    ::close(fd);
    return fail(lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
  }
  return XlsxWorkbook(fd, workbook);
}

XlsxWorkbook::XlsxWorkbook(XlsxWorkbook&& other) noexcept
    : memory_file_(std::exchange(other.memory_file_, -1)), workbook_(std::exchange(other.workbook_, nullptr)) {}

XlsxWorkbook::~XlsxWorkbook() {
  if (workbook_ != nullptr) lxw_workbook_free(workbook_);
  if (memory_file_ >= 0) ::close(memory_file_);
}

Result<Bytes> XlsxWorkbook::finish() {
  // workbook_close writes the file and frees the workbook in every case.
  const lxw_error closed = workbook_close(std::exchange(workbook_, nullptr));
  TRY(xlsx_check(closed));
  struct stat info {};
  if (::fstat(memory_file_, &info) != 0) return fail(os_error_text(errno), ErrorKind::Io);
  Bytes bytes(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(memory_file_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return fail(got < 0 ? os_error_text(errno) : std::string("Unexpected end of the workbook"), ErrorKind::Io);
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace pos::backup
