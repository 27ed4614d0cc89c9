// The inventory workbook: every product with its stock count and the value
// of that stock at selling price and at cost, enciphered with the user's
// passphrase into the export folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "backup/export_container.hpp"
#include "backup/known_folders.hpp"
#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::stock {

// The plain workbook: one sheet, a header row, then one row per product in
// name order.
Result<backup::Bytes> export_inventory_xlsx(db::Database& db);

// Builds the workbook, enciphers it, resolves the bare file name (extension
// "enc") in the export folder and writes it there; answers the path. Nothing
// is written unless every earlier step succeeded.
Result<std::filesystem::path> export_inventory_file(db::Database& db, const backup::KnownFolders& folders,
                                                    std::string_view file_name, std::string_view passphrase);

}  // namespace pos::stock
