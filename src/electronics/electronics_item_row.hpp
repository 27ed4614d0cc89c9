// Reading one item of the electronics register as its record.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/statement.hpp"
#include "electronics/electronics_item_record.hpp"
#include "json/value.hpp"

namespace pos::electronics {

// "SELECT <the 39 columns in table order> " — follow it with
// "FROM electronics_register WHERE ...".
#define POS_ELECTRONICS_RECORD_SELECT_SQL                                                                   \
  "SELECT id, created_at, updated_at, device_type, brand, model, serial_number, imei, imei2, mac_address, " \
  "condition, lifecycle_status, supplier_name, seller_name, seller_phone, seller_cin, customer_id, "        \
  "supplier_id, purchase_price_cents, selling_price_cents, warranty_months, product_barcode, listed_at, "   \
  "sold_at, returned_at, notes, deleted_at, deleted_by, deleted_reason, version, serial_norm, imei_norm, "  \
  "imei2_norm, mac_norm, created_by_id, created_by_name, updated_by_id, updated_by_name, source_po_id "

// One row of the select above. Columns the table lets be NULL read as
// optional; a NULL or a value of another storage type in a NOT NULL text
// column fails the read with the column-type error.
Result<ElectronicsRecord> read_electronics_record_row(const db::Row& row);

// The item with this id, soft-deleted ones included; none when no row has it.
// Runs on the caller's held connection and transaction.
Result<std::optional<ElectronicsRecord>> fetch_electronics_record(db::Connection& connection, std::int64_t id);

// The record as a value tree (members in ascending key order).
json::Value electronics_record_value(const ElectronicsRecord& record);

}  // namespace pos::electronics
