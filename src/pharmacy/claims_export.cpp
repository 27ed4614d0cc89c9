#include "pharmacy/claims_export.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "db/db_error.hpp"
#include "pharmacy/claims_store.hpp"
#include "pharmacy/csv_text.hpp"

namespace pos::pharmacy {
namespace {

std::unexpected<Error> os_failure(int error) {
  return fail(std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")");
}

std::string file_text(const std::vector<MutuelleClaimCsvLine>& lines) {
  std::string out(kClaimsCsvHeader);
  out += '\n';
  for (const auto& l : lines) {
    const std::vector<std::string> fields = {
        spreadsheet_safe_text(l.date),          spreadsheet_safe_text(l.patient_name),
        spreadsheet_safe_text(l.patient_cin),   spreadsheet_safe_text(l.mutuelle_card),
        spreadsheet_safe_text(l.product_name),  std::to_string(l.quantity),
        std::to_string(l.unit_price_cents),     std::to_string(l.coverage_percent),
        std::to_string(l.covered_cents),        std::to_string(l.copay_cents),
    };
    out += csv_line(fields);
    out += '\n';
  }
  return out;
}

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0) return os_failure(errno);
  return {};
}

// The text goes to a fresh file beside the target, which then takes the
// target's name in one step: a reader never sees half a file, and a failed
// write leaves the previous file as it was.
Result<void> replace_file(const std::filesystem::path& path, std::string_view text) {
  std::string temp = path.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return os_failure(errno);
  auto written = write_all(fd, text);
  if (::close(fd) != 0 && written) written = os_failure(errno);
  if (written && ::rename(temp.c_str(), path.c_str()) != 0) written = os_failure(errno);
  if (!written) ::unlink(temp.c_str());
  return written;
}

}  // namespace

Result<std::int64_t> db_export_mutuelle_claims_csv(const db::Database& db, std::int64_t mutuelle_id,
                                                   const std::string& from, const std::string& to,
                                                   const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return db::sql_invalid_input_error_copy("The claims file must be a regular file");
  std::vector<MutuelleClaimCsvLine> lines;
  {
    auto guard = TRY(db.conn());
    lines = TRY(claim_csv_lines_on(*guard, mutuelle_id, from, to));
  }
  TRY(replace_file(path, file_text(lines)));
  return static_cast<std::int64_t>(lines.size());
}

}  // namespace pos::pharmacy
