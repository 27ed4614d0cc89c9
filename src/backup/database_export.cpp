#include "backup/database_export.hpp"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sqlite3.h>
#include <string>
#include <system_error>

#include "backup/export_container.hpp"
#include "backup/export_path.hpp"
#include "db/statement.hpp"

namespace pos::backup {
namespace {

namespace fs = std::filesystem;

Result<Bytes> read_whole_file(const fs::path& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(std::error_code(errno != 0 ? errno : ENOENT, std::system_category()).message(), ErrorKind::Io);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(std::error_code(errno != 0 ? errno : EIO, std::system_category()).message(), ErrorKind::Io);
  return bytes;
}

}  // namespace

Result<Bytes> read_database_file(const db::Database& db) {
  const auto with_prefix = [](const Error& error) {
    return fail(std::string(kReadDatabaseFailedPrefix) + error.message, error.kind);
  };
  auto guard = db.conn();
  if (!guard) return with_prefix(guard.error());
  db::Connection& connection = **guard;
  // A checkpoint that could not fold every frame would leave the newest
  // changes out of the copy: its busy flag (column 0) must be clear.
  auto busy = db::query_row(connection, "PRAGMA wal_checkpoint(FULL)", {}, db::read_int64);
  if (!busy) return with_prefix(busy.error());
  if (*busy != 0) return with_prefix(Error("database is busy", ErrorKind::Busy));
  const char* file = sqlite3_db_filename(connection.handle(), "main");
  if (file == nullptr || *file == '\0') return with_prefix(Error("the database has no file", ErrorKind::Io));
  auto bytes = read_whole_file(file);
  if (!bytes) return with_prefix(bytes.error());
  return bytes;
}

Result<fs::path> export_database(const db::Database& db, const KnownFolders& folders, std::string_view file_name,
                                 std::string_view passphrase) {
  const Bytes plain = TRY(read_database_file(db));
  const Bytes container = TRY(encrypt_export(plain, passphrase));
  fs::path path = TRY(resolve_export_path(folders, file_name, "enc"));
  auto written = write_export_file(path, container);
  if (!written) return fail(std::string(kExportDatabaseFailedPrefix) + written.error().message, ErrorKind::Io);
  return path;
}

}  // namespace pos::backup
