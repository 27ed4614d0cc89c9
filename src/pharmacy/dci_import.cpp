#include "pharmacy/dci_import.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"
#include "pharmacy/csv_text.hpp"

namespace pos::pharmacy {
namespace {

std::unexpected<Error> read_failure(const std::string& reason) { return fail(reason, ErrorKind::Io); }

// A FIFO or device would block or never end: only a regular file is read.
Result<std::string> read_regular_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return read_failure(path + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return read_failure(path + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return read_failure(path + ": not a regular file");
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return read_failure(path + ": " + std::strerror(errno));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  if (auto why = db::utf8_error(text)) return read_failure("File is not valid UTF-8: " + *why);
  return text;
}

std::optional<std::string> optional_field(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size()) return std::nullopt;
  const auto trimmed = db::trim_unicode(fields[index]);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string line_message(const CsvRecord& record, std::string_view reason) {
  return "Line " + std::to_string(record.line) + ": " + std::string(reason);
}

// One batch in one transaction; a line the database refuses is rolled back
// to its savepoint and reported, the others stay.
Result<void> write_batch(db::Database& db, std::span<const CsvRecord> lines, ImportSummary& summary) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto transaction = TRY(db::Transaction::immediate(c));
  ImportSummary batch;
  for (const CsvRecord& record : lines) {
    if (record.quote_left_open) {
      batch.errors.push_back(line_message(record, "unterminated quoted field"));
      ++batch.skipped;
      continue;
    }
    if (record.fields.size() < 2) {
      batch.errors.push_back(line_message(record, "not enough fields"));
      ++batch.skipped;
      continue;
    }
    const auto code = db::trim_unicode(record.fields[0]);
    const auto name = db::trim_unicode(record.fields[1]);
    if (code.empty() || name.empty()) {
      ++batch.skipped;
      continue;
    }
    auto savepoint = TRY(db::Savepoint::begin(c, "dci_import_line"));
    auto written = db::conn_execute(
        c,
        "INSERT OR REPLACE INTO dci_database (dci_code, dci_name, therapeutic_class, default_dosage_form, "
        "common_dosages, notes, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, datetime('now'))",
        {code, name, optional_field(record.fields, 2), optional_field(record.fields, 3),
         optional_field(record.fields, 4), optional_field(record.fields, 5)});
    if (!written) {
      TRY(savepoint.rollback());
      batch.errors.push_back(line_message(record, written.error().message));
      ++batch.skipped;
      continue;
    }
    TRY(savepoint.release());
    ++batch.imported;
  }
  TRY(transaction.commit());
  summary.imported += batch.imported;
  summary.skipped += batch.skipped;
  summary.errors.insert(summary.errors.end(), batch.errors.begin(), batch.errors.end());
  return {};
}

}  // namespace

Result<ImportSummary> import_dci_csv_text(db::Database& db, std::string_view text) {
  const std::vector<CsvRecord> records = read_csv(text);
  ImportSummary summary;
  if (records.empty()) {
    summary.errors.push_back("Empty file");
    return summary;
  }
  // The first line is a header, whatever it holds.
  const std::span<const CsvRecord> data = std::span(records).subspan(1);
  for (std::size_t start = 0; start < data.size(); start += kDciImportBatchLines) {
    TRY(write_batch(db, data.subspan(start, std::min(kDciImportBatchLines, data.size() - start)), summary));
  }
  return summary;
}

Result<ImportSummary> db_import_dci_database_from_csv(db::Database& db, const std::string& file_path) {
  // The file is read before the database is taken, so a slow disk never
  // holds up the till.
  const std::string text = TRY(read_regular_file(file_path));
  return import_dci_csv_text(db, text);
}

}  // namespace pos::pharmacy
