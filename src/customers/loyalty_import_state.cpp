#include "customers/loyalty_import_state.hpp"

#include "db/statement.hpp"
#include "history/rewind_common.hpp"

namespace pos::customers {

Result<bool> loyalty_import_completed(db::Connection& connection, std::string_view migration_id) {
  auto done = TRY(db::query_optional_row(
      connection,
      "SELECT status IN ('completed','completed_with_quarantine') FROM loyalty_migration_state WHERE migration_id=?1",
      {migration_id}, [](const db::Row& row) { return row.get_bool(0); }));
  return done.value_or(false);
}

Result<std::optional<std::string>> read_loyalty_setting(db::Connection& connection, std::string_view key) {
  auto value = TRY(db::query_optional_row(connection, "SELECT value FROM settings WHERE key=?1", {key},
                                          db::read_optional_text));
  if (!value) return std::optional<std::string>();
  return *value;
}

Result<void> write_loyalty_import_state(db::Connection& connection, std::string_view migration_id,
                                        const LoyaltyImportOutcome& outcome) {
  std::string_view status = outcome.quarantined > 0 ? "completed_with_quarantine" : "completed";
  TRY(db::conn_execute(connection,
                       "INSERT INTO loyalty_migration_state(migration_id,status,imported_count,quarantined_count,"
                       "source_hash,last_error,updated_at) VALUES (?1,?2,?3,?4,?5,NULL,?6) "
                       "ON CONFLICT(migration_id) DO UPDATE SET status=excluded.status, "
                       "imported_count=excluded.imported_count,quarantined_count=excluded.quarantined_count, "
                       "source_hash=excluded.source_hash,last_error=NULL,updated_at=excluded.updated_at",
                       {migration_id, status, outcome.imported, outcome.quarantined, outcome.source_hash,
                        history::rfc3339_utc_now()}));
  return {};
}

}  // namespace pos::customers
