// Compact codes: one short numeric in-house code per product, for goods
// without a usable barcode. The system mints them from one sequence (even
// numbers of six, then eight digits) or a user types one; a lookup by barcode
// that matches no main barcode falls back to these codes.
//
// The codes live in `product_barcode_aliases` (kind "brantel_compact") and the
// sequence in the one row of `brantel_compact_barcode_seq`. Both tables come
// from a migration; until it has run, reads report no code and writes refuse
// with "Brantel Compact barcode schema is not ready".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"

namespace pos::catalog {

inline constexpr std::string_view kCompactBarcodeKind = "brantel_compact";
// Minted codes: 100000..999998, then 10000000..99999998, even numbers only.
inline constexpr std::int64_t kFirstMintedCode = 100'000;
inline constexpr std::int64_t kLastMintedCode = 99'999'998;

// ---- On a connection the caller already holds -------------------------------

// True when the table exists; a failing probe counts as absent.
bool has_table(db::Connection& connection, std::string_view table);

// The code a user typed: its ASCII digits in order, everything else dropped;
// 1 to 16 digits, not all zeros. Leading zeros stay ("0001" is its own code).
Result<std::string> normalize_compact_barcode_input(std::string_view input);

// The next free minted code; moves the sequence past every candidate it
// tries. Call inside the caller's write transaction, so a rollback also
// undoes the sequence moves.
Result<std::string> next_compact_barcode(db::Connection& connection);

// The product's compact code; none when it has none or the table is missing.
Result<std::optional<std::string>> compact_barcode_for_product(db::Connection& connection, std::int64_t product_id);

// The product whose alias (of any kind) is `barcode`, trimmed; none for a
// blank text or a missing table. The product row itself is not checked.
Result<std::optional<std::int64_t>> find_product_id_by_compact_barcode(db::Connection& connection,
                                                                       std::string_view barcode);

// ---- Operations that take the connection themselves -------------------------

Result<std::optional<std::string>> db_get_brantel_compact_barcode(db::Database& db, std::int64_t product_id);
Result<std::optional<std::string>> db_get_brantel_compact_barcode_by_product_barcode(db::Database& db,
                                                                                     std::string_view product_barcode);

// Gives the product the typed code (or changes its code to it); answers the
// stored code.
Result<std::string> db_set_brantel_compact_barcode(db::Database& db, std::int64_t product_id,
                                                   std::string_view code_input);
Result<std::string> db_set_brantel_compact_barcode_by_product_barcode(db::Database& db,
                                                                     std::string_view product_barcode,
                                                                     std::string_view code_input);

// The product's code, minted when it has none yet.
Result<std::string> db_ensure_brantel_compact_barcode(db::Database& db, std::int64_t product_id);
Result<std::string> db_ensure_brantel_compact_barcode_by_product_barcode(db::Database& db,
                                                                         std::string_view product_barcode);

}  // namespace pos::catalog
