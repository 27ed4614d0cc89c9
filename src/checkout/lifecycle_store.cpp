#include "checkout/lifecycle_store.hpp"

#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::checkout {

Result<std::vector<PendingLifecycleUpdate>> list_pending_lifecycle_updates(const db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, sale_id, phone_registration_id, barcode, serial_number, imei, sold_at FROM "
                        "pending_phone_lifecycle_updates ORDER BY id ASC",
                        {}, db::read_record_row<PendingLifecycleUpdate>);
}

Result<void> clear_pending_lifecycle_update(const db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(*guard, "DELETE FROM pending_phone_lifecycle_updates WHERE id = ?1", {id}));
  return {};
}

}  // namespace pos::checkout
