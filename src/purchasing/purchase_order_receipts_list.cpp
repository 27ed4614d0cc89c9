#include "purchasing/purchase_order_receipts_list.hpp"

#include <optional>
#include <string>

#include "db/statement.hpp"

namespace pos::purchasing {

namespace {

json::Value optional_text(std::optional<std::string> text) {
  return text ? json::Value(std::move(*text)) : json::Value();
}

}  // namespace

Result<json::Value> db_list_grns_for_po(db::Database& db, std::string_view po_id) {
  auto guard = TRY(db.conn());
  json::Array receipts;
  // Every column but the id, the number and the receipt time may be NULL in
  // older rows; such a value is answered as null rather than failing the list.
  TRY(db::for_each_row(
      *guard,
      "SELECT id, grn_number, po_id, supplier_id, supplier_name, received_at, received_by, notes, created_at "
      "FROM grn WHERE po_id = ?1 ORDER BY received_at DESC",
      std::initializer_list<db::Param>{po_id}, [&](const db::Row& row) -> Result<void> {
        const auto supplier_id = TRY(row.get_optional_int64(3));
        receipts.push_back(json::Value::object({
            {"id", json::Value(TRY(row.get_int64(0)))},
            {"grn_number", json::Value(TRY(row.get_int64(1)))},
            {"po_id", optional_text(TRY(row.get_optional_text(2)))},
            {"supplier_id", supplier_id ? json::Value(*supplier_id) : json::Value()},
            {"supplier_name", optional_text(TRY(row.get_optional_text(4)))},
            {"received_at", json::Value(TRY(row.get_text(5)))},
            {"received_by", optional_text(TRY(row.get_optional_text(6)))},
            {"notes", optional_text(TRY(row.get_optional_text(7)))},
            {"created_at", optional_text(TRY(row.get_optional_text(8)))},
        }));
        return {};
      }));
  return json::Value(std::move(receipts));
}

}  // namespace pos::purchasing
