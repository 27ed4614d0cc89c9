#include "stock/waste_record.hpp"

#include "db/row_reading.hpp"

namespace pos::stock {

Result<json::Value> read_waste_record_row(const db::Row& row) {
  using db::ColumnKind;
  return db::read_json_row(row, {
                                    {"id", 0, ColumnKind::Int64},
                                    {"product_barcode", 1, ColumnKind::Text},
                                    {"product_name", 2, ColumnKind::Text},
                                    {"category", 3, ColumnKind::OptionalText},
                                    {"quantity", 4, ColumnKind::Real},
                                    {"unit_cost_cents", 5, ColumnKind::Int64},
                                    {"total_cost_cents", 6, ColumnKind::Int64},
                                    {"reason", 7, ColumnKind::Text},
                                    {"notes", 8, ColumnKind::OptionalText},
                                    {"batch_internal_id", 9, ColumnKind::OptionalInt64},
                                    {"recorded_at", 10, ColumnKind::Text},
                                    {"storage_zone_id", 11, ColumnKind::OptionalText},
                                    {"photo_path", 12, ColumnKind::OptionalText},
                                    {"recovered_value_cents", 13, ColumnKind::Int64},
                                    {"recorded_by_id", 14, ColumnKind::OptionalInt64},
                                    {"recorded_by", 15, ColumnKind::OptionalText},
                                    {"storage_zone_name", 16, ColumnKind::OptionalText},
                                    {"image_url", 17, ColumnKind::OptionalText},
                                    {"batch_id", 18, ColumnKind::OptionalText},
                                });
}

}  // namespace pos::stock
