// The course the two settings imports of loyalty data share: the completion
// gate, the read and parse of the settings value, the element loop with its
// quarantine, and the state row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "json/value.hpp"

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

// One settings-held list and what is kind-specific about importing it.
struct LoyaltyListImport {
  std::string_view migration_id;
  std::string_view source_key;
  std::string_view not_array_message;   // the reason kept when the value is no array
  std::string_view record_error_code;   // the code kept for an element the import refuses
  // Stores one element: true when a row was added, false when it was there already.
  std::function<Result<bool>(db::Connection&, const json::Value& element, std::size_t position)> import_element;
  // Keeps one fault: of the element at `position`, or of the whole stored value
  // (`position` none; `stored_text` is the settings text either way).
  std::function<Result<void>(db::Connection&, std::optional<std::size_t> position, const std::string& stored_text,
                             const json::Value& raw, std::string_view code, std::string_view message)>
      quarantine;
};

// Runs the import once: an absent or blank value completes with nothing; text
// that is no JSON or no array is kept whole; each element is imported, and an
// element the import refuses is kept while the others go on; any other
// failure ends the import.
Result<void> run_loyalty_list_import(db::Connection& connection, const LoyaltyListImport& list);

}  // namespace pos::customers
