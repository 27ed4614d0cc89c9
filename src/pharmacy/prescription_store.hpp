// Prescriptions: save, read one, list, and the capture of a paper
// prescription at the till. Refills are in prescription_refill.hpp.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/statement.hpp"
#include "pharmacy/prescription_record.hpp"

namespace pos::pharmacy {

// The columns `read_prescription_row` reads, in its order.
#define POS_PRESCRIPTION_COLUMNS                                                                                   \
  "id, rx_number, patient_id, doctor_name, doctor_license, product_barcode, dosage, quantity_per_refill, "       \
  "refills_total, refills_used, prescribed_date, expiry_date, status, notes, created_at, updated_at, is_deleted"
Result<Prescription> read_prescription_row(const db::Row& row);

// Inserts (no id) or rewrites the prescription; answers its row id. The
// product must exist ("Product with barcode '<b>' not found in inventory").
// Times and the hidden flag are the table's; the structured dosage is not kept.
Result<std::int64_t> db_upsert_prescription(db::Database& db, const Prescription& rx,
                                            std::chrono::system_clock::time_point now);

// The visible prescription with that id, or none.
Result<std::optional<Prescription>> db_get_prescription(db::Database& db, std::int64_t id);

// Visible prescriptions, newest first, optionally of one patient and one exact
// status. Limit 100 and offset 0 by default.
Result<std::vector<Prescription>> db_list_prescriptions(db::Database& db, std::optional<std::int64_t> patient_id,
                                                        const std::optional<std::string>& status,
                                                        std::optional<std::int64_t> limit,
                                                        std::optional<std::int64_t> offset);

// A paper prescription shown at the till becomes a new prescription: number
// trimmed and required, one refill allowed and none used, "active", at least
// one unit per refill; answered as stored.
Result<Prescription> db_capture_checkout_prescription(db::Database& db, const Prescription& rx,
                                                      std::chrono::system_clock::time_point now);

}  // namespace pos::pharmacy
