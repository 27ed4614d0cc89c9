// The steps the two settings imports of loyalty data share: the completion
// gate, the read of the settings value and the state row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"

namespace pos::customers {

struct LoyaltyImportOutcome {
  std::int64_t imported = 0;
  std::int64_t quarantined = 0;
  std::optional<std::string> source_hash;
};

// True when the import's state row says "completed" or "completed_with_quarantine".
Result<bool> loyalty_import_completed(db::Connection& connection, std::string_view migration_id);

// The settings value of `key`; none when the key is absent.
Result<std::optional<std::string>> read_loyalty_setting(db::Connection& connection, std::string_view key);

// Inserts or overwrites the state row: "completed_with_quarantine" when
// anything was quarantined, else "completed".
Result<void> write_loyalty_import_state(db::Connection& connection, std::string_view migration_id,
                                        const LoyaltyImportOutcome& outcome);

}  // namespace pos::customers
