// The enciphered copy of the whole database file, written into the export
// folder under a bare name ending in ".enc".
#pragma once

#include <filesystem>
#include <string_view>

#include "backup/export_container.hpp"
#include "backup/known_folders.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::backup {

inline constexpr std::string_view kReadDatabaseFailedPrefix = "Failed to read database: ";
inline constexpr std::string_view kExportDatabaseFailedPrefix = "Failed to export database: ";

// The bytes of the database file that `db` has open, complete: the
// write-ahead log is folded into the file first, and the connection is held
// while the file is read so no write lands half-way through the copy.
Result<Bytes> read_database_file(const db::Database& db);

// Reads the database file, enciphers it with `passphrase`, resolves the
// export path of `file_name` (extension "enc"; the folder is made only after
// the enciphering succeeded) and writes the container there. Answers the
// full path.
Result<std::filesystem::path> export_database(const db::Database& db, const KnownFolders& folders,
                                              std::string_view file_name, std::string_view passphrase);

}  // namespace pos::backup
