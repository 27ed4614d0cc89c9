// A sale taken out of the books, as the history of deleted sales keeps it:
// the sale's own values and its lines as JSON text (a list of sale lines, or
// the kitchen's [product_id, quantity] pairs for a cancelled kitchen order),
// passed through unparsed. The total is in currency units.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::sales {

struct DeletedSale {
  std::optional<std::int64_t> id;
  std::int64_t original_sale_id = 0;
  std::string sale_timestamp;
  std::string device_id;
  double total_amount = 0.0;
  std::int32_t items_count = 0;
  std::string items_json;
  std::string deleted_at;
  std::optional<std::string> deleted_reason;

  friend bool operator==(const DeletedSale&, const DeletedSale&) = default;
};
POS_RECORD(DeletedSale, "DeletedSale",
           field("id", &DeletedSale::id, optional),
           field("original_sale_id", &DeletedSale::original_sale_id, required),
           field("sale_timestamp", &DeletedSale::sale_timestamp, required),
           field("device_id", &DeletedSale::device_id, required),
           field("total_amount", &DeletedSale::total_amount, required),
           field("items_count", &DeletedSale::items_count, required),
           field("items_json", &DeletedSale::items_json, required),
           field("deleted_at", &DeletedSale::deleted_at, required),
           field("deleted_reason", &DeletedSale::deleted_reason, optional));

// The columns, in this order, that read_deleted_sale_row takes; the total
// comes as cents (the cents column, or the older real column for rows that
// predate it).
inline constexpr std::string_view kDeletedSaleColumns =
    "id, original_sale_id, sale_timestamp, device_id, "
    "CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
    "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END, items_count, items_json, deleted_at, deleted_reason";

// One history row; a NULL reason stays absent and a NULL deletion time reads
// as empty text (the column allows it: one such row must not blank the
// list); any other NULL fails the read.
Result<DeletedSale> read_deleted_sale_row(const db::Row& row);

}  // namespace pos::sales
