// The year's journal file for the accountant: issued invoices and credit
// notes, the supplier's invoices and credit notes, posted to the sales or the
// purchases journal with the company profile's account codes.
#pragma once

#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::commercial {

inline constexpr std::string_view kJournalHeader =
    "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|PieceRef|PieceDate|EcritureLib|Debit|"
    "Credit|EcritureLet|DateLet|ValidDate|Montantdevise|Idevise\n";

// Reads only; the whole text, header first, every line ending in "\n".
Result<std::string> db_export_commercial_fec(db::Database& db, std::int32_t year);

}  // namespace pos::commercial
