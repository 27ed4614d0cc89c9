// The prescriptions a sale line may be dispensed against, for the pharmacist
// at the till.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "pharmacy/prescription_record.hpp"

namespace pos::pharmacy {

inline constexpr std::int64_t kDispenseCandidateLimit = 50;

// The visible prescriptions of the product (barcode compared exactly) of the
// patient and/or with the number (trimmed, ASCII case ignored), newest first,
// at most 50. Neither a patient nor a non-blank number: an empty list, without
// a query. Status, refills and expiry do not filter: the caller judges them.
Result<std::vector<Prescription>> db_list_dispense_candidates(const db::Database& db,
                                                              const std::string& product_barcode,
                                                              std::optional<std::int64_t> patient_id,
                                                              const std::optional<std::string>& rx_number);

}  // namespace pos::pharmacy
