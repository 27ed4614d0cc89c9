// The waste entry as the waste screens receive it: one JSON object per row of
// the waste log, with the recorder's name, the zone's name, the product's
// picture and the batch's own code joined in.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::stock {

// The select list the reader below expects, in its column order.
inline constexpr std::string_view kWasteRecordColumns =
    "SELECT w.id, w.product_barcode, w.product_name, w.category, w.quantity, "
    "w.unit_cost_cents, w.total_cost_cents, w.reason, w.notes, "
    "w.batch_internal_id, w.recorded_at, w.storage_zone_id, w.photo_path, "
    "w.recovered_value_cents, w.recorded_by, u.name, z.name, p.image_url, b.batch_id ";

// The waste log with its four joins; filters use the aliases w, u, z, p and b.
inline constexpr std::string_view kWasteRecordFrom =
    "FROM waste_log w "
    "LEFT JOIN users u ON u.id = w.recorded_by "
    "LEFT JOIN storage_zones z ON z.id = w.storage_zone_id "
    "LEFT JOIN products p ON p.barcode = w.product_barcode "
    "LEFT JOIN product_batches b ON b.id = w.batch_internal_id ";

// One row of kWasteRecordColumns + kWasteRecordFrom as the entry object with
// the keys "id", "product_barcode", "product_name", "category", "quantity",
// "unit_cost_cents", "total_cost_cents", "reason", "notes",
// "batch_internal_id", "recorded_at", "storage_zone_id", "photo_path",
// "recovered_value_cents", "recorded_by_id", "recorded_by",
// "storage_zone_name", "image_url" and "batch_id". The first column of an
// unexpected type fails the row.
Result<json::Value> read_waste_record_row(const db::Row& row);

}  // namespace pos::stock
