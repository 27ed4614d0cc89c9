#include "sales/sales_export_store.hpp"

#include "db/statement.hpp"

namespace pos::sales {

Result<std::vector<ExportedSale>> read_paid_sales_newest_first(const db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, timestamp, device_id, items_count, "
                        "CASE WHEN total_amount_cents != 0 OR total_amount = 0 THEN total_amount_cents "
                        "ELSE CAST(ROUND(total_amount * 100) AS INTEGER) END "
                        "FROM sales WHERE payment_status = 'paid' ORDER BY timestamp DESC",
                        {}, [](const db::Row& row) -> Result<ExportedSale> {
                          return ExportedSale{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_text(2)),
                                              TRY(row.get_int64(3)), TRY(row.get_int64(4))};
                        });
}

}  // namespace pos::sales
