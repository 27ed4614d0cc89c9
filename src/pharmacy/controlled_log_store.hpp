// The controlled-substance log: add one entry by hand, list live entries,
// and mark one deleted where the shop allows it. The checkout writes the
// entries of a sale itself, in the sale's transaction.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/controlled_log_record.hpp"

namespace pos::pharmacy {

// Only this setting, holding the JSON literal true, lets entries be deleted.
inline constexpr const char* kAllowLogDeletionSetting = "allowControlledSubstanceLogDeletion";

// Inserts the entry stamped `now`, live, with `dispensed_by` as given (the
// command passes the signed-in user's name). A `sale_id` that is not the
// decimal id of a sale is refused: "Invalid parameter name: Sale <id> not found".
Result<std::int64_t> db_add_controlled_substance_entry(db::Database& db, const ControlledSubstanceLog& entry,
                                                       std::chrono::system_clock::time_point now);

struct ControlledLogFilter {
  std::optional<std::string> from;  // created_at >= from (text order)
  std::optional<std::string> to;    // created_at <= to
  std::optional<std::string> product_barcode;
  std::optional<std::int64_t> limit;   // 200 when none
  std::optional<std::int64_t> offset;  // 0 when none
};

// Live entries, newest first.
Result<std::vector<ControlledSubstanceLog>> db_list_controlled_substance_entries(db::Database& db,
                                                                                 const ControlledLogFilter& filter);

// Marks the entry deleted. Refused unless the setting allows it ("Invalid
// parameter name: Controlled substance log deletion is disabled") and for an
// unknown id.
Result<void> db_soft_delete_controlled_substance_entry(db::Database& db, std::int64_t id,
                                                       std::chrono::system_clock::time_point now);

// Whether a stored settings value is the JSON literal true (blanks around it
// allowed).
bool is_json_true(const std::optional<std::string>& stored);

}  // namespace pos::pharmacy
