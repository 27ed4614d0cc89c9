#include "customers/loyalty_schema.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "history/rewind_common.hpp"
#include "history/rewind_schema.hpp"
#include "history/rewind_tables.hpp"

namespace pos::customers {

namespace {

constexpr std::string_view kBackup = "loyalty_transactions_v81_backup";

// The columns of the older ledger, each read as "b.<column>", or as NULL when
// that older layout never had it, so a row of any older layout can be placed.
class BackupColumns {
 public:
  static Result<BackupColumns> read(db::Connection& connection) {
    BackupColumns columns;
    auto names = TRY(db::query_rows(connection, "SELECT name FROM pragma_table_info(?1)", {kBackup}, db::read_text));
    columns.present_.insert(names.begin(), names.end());
    return columns;
  }
  // `column` is one of the fixed names of this file, never outside text.
  std::string operator()(std::string_view column) const {
    return present_.contains(std::string(column)) ? "b." + std::string(column) : "NULL";
  }

 private:
  std::set<std::string> present_;
};

Result<void> move_older_ledger_aside(db::Connection& connection) {
  TRY(db::run_required_batch(connection, history::loyalty_migration_quarantine_table_sql()));
  TRY(db::run_required_batch(connection, R"sql(
DROP TRIGGER IF EXISTS loyalty_transactions_immutable_update;
DROP TRIGGER IF EXISTS loyalty_transactions_immutable_delete;
ALTER TABLE loyalty_transactions RENAME TO loyalty_transactions_v81_backup;
)sql"));
  // Indexes move with a renamed table but keep their names; left on the backup
  // they would stop the current table from getting its own indexes of the
  // same names. The backup needs none.
  TRY(db::run_required_batch(connection, R"sql(
DROP INDEX IF EXISTS idx_loyalty_transactions_customer;
DROP INDEX IF EXISTS idx_loyalty_transactions_time;
DROP INDEX IF EXISTS idx_loyalty_transactions_event;
)sql"));
  return db::run_required_batch(connection, history::loyalty_transactions_table_sql());
}

std::string quarantine_sql(const BackupColumns& b, std::string_view id_prefix, std::string_view code) {
  return "INSERT INTO loyalty_migration_quarantine(id,source_key,source_index,raw_json,error_code,error_message,"
         "created_at) SELECT '" + std::string(id_prefix) + "'||" + b("id") +
         ",'loyalty_transactions_v81_backup',NULL,json_object('id'," + b("id") + ",'customer_id'," +
         b("customer_id") + ",'type'," + b("transaction_type") + ",'points'," + b("points") + ",'balance_after'," +
         b("balance_after") + ",'reference'," + b("reference") + ",'sale_id'," + b("sale_id") + ",'reward_id'," +
         b("reward_id") + ",'created_at'," + b("created_at") + ",'created_by'," + b("created_by_name") + "),'" +
         std::string(code) + "',?2,CURRENT_TIMESTAMP FROM loyalty_transactions_v81_backup b WHERE b.rowid=?1";
}

// The copy keeps every column. A sale or user id whose row is gone becomes
// NULL, as the foreign keys would have made it when that row was deleted;
// the backup keeps the original value. Texts an older layout left NULL take
// the defaults of the settings import.
std::string copy_sql(const BackupColumns& b) {
  return "INSERT INTO loyalty_transactions(id,customer_row_id,customer_id,customer_name,transaction_type,points,"
         "balance_after,reference,sale_id,reward_id,source_event_id,created_at,created_by_user_id,created_by_name) "
         "SELECT " + b("id") + ",?2," + b("customer_id") + ",COALESCE(" + b("customer_name") +
         ",(SELECT name FROM customers WHERE id=?2))," + b("transaction_type") + "," + b("points") + "," +
         b("balance_after") + ",COALESCE(" + b("reference") + ",'Legacy loyalty activity'),"
         "CASE WHEN EXISTS (SELECT 1 FROM sales s WHERE s.id=" + b("sale_id") + ") THEN " + b("sale_id") + " END," +
         b("reward_id") + "," + b("source_event_id") + ",COALESCE(" + b("created_at") + ",'1970-01-01T00:00:00Z'),"
         "CASE WHEN EXISTS (SELECT 1 FROM users u WHERE u.id=" + b("created_by_user_id") + ") THEN " +
         b("created_by_user_id") + " END,COALESCE(" + b("created_by_name") + ",'Legacy import') "
         "FROM loyalty_transactions_v81_backup b WHERE b.rowid=?1";
}

struct BackupRow {
  std::int64_t rowid;
  std::optional<std::int64_t> customer_row_id;
};

// Places each backup row on its own: a row the current table refuses is kept
// in quarantine with the database's reason, so one bad row of an older ledger
// cannot stop every start of the till.
Result<void> place_backup_rows(db::Connection& connection) {
  auto b = TRY(BackupColumns::read(connection));
  auto rows = TRY(db::query_rows(
      connection,
      "SELECT b.rowid,(SELECT MIN(c.id) FROM customers c WHERE c.customer_id=" + b("customer_id") +
          ") FROM loyalty_transactions_v81_backup b ORDER BY b.rowid",
      {}, [](const db::Row& row) -> Result<BackupRow> {
        return BackupRow{TRY(row.get_int64(0)), TRY(row.get_optional_int64(1))};
      }));
  auto copy = copy_sql(b);
  for (const auto& row : rows) {
    if (!row.customer_row_id) {
      TRY(db::conn_execute(connection, quarantine_sql(b, "loyalty-v81-orphan-", "CUSTOMER_NOT_FOUND"),
                           {row.rowid, "Legacy transaction preserved in backup; customer no longer exists"}));
      continue;
    }
    auto copied = db::conn_execute(connection, copy, {row.rowid, *row.customer_row_id});
    if (copied) continue;
    if (!history::is_record_failure(copied.error())) return std::unexpected(copied.error());
    TRY(db::conn_execute(connection, quarantine_sql(b, "loyalty-v81-rejected-", "INVALID_RECORD"),
                         {row.rowid, copied.error().message}));
  }
  return {};
}

Result<void> verify_copy(db::Connection& connection) {
  auto count = [&](std::string_view sql) { return db::query_row(connection, sql, {}, db::read_int64); };
  auto backup = TRY(count("SELECT COUNT(*) FROM loyalty_transactions_v81_backup"));
  auto copied = TRY(count("SELECT COUNT(*) FROM loyalty_transactions"));
  auto kept = TRY(count(
      "SELECT COUNT(*) FROM loyalty_migration_quarantine WHERE source_key='loyalty_transactions_v81_backup'"));
  if (backup != copied + kept) return history::refuse("LOYALTY_V81_COPY_VERIFICATION_FAILED");
  return {};
}

Result<void> run_upgrade(db::Connection& connection) {
  if (TRY(db::table_exists(connection, "loyalty_transactions")) &&
      !TRY(db::column_exists(connection, "loyalty_transactions", "customer_row_id"))) {
    TRY(move_older_ledger_aside(connection));
    TRY(place_backup_rows(connection));
    TRY(verify_copy(connection));
  }
  if (TRY(db::table_exists(connection, kBackup))) {
    TRY(db::run_required_batch(connection, R"sql(
CREATE TRIGGER IF NOT EXISTS loyalty_transactions_v81_backup_immutable_update BEFORE UPDATE ON loyalty_transactions_v81_backup BEGIN SELECT RAISE(ABORT, 'REWIND_IMMUTABLE'); END;
CREATE TRIGGER IF NOT EXISTS loyalty_transactions_v81_backup_immutable_delete BEFORE DELETE ON loyalty_transactions_v81_backup BEGIN SELECT RAISE(ABORT, 'REWIND_IMMUTABLE'); END;
)sql"));
  }
  return history::create_rewind_schema(connection);
}

}  // namespace

Result<void> migrate_loyalty_v81(db::Connection& connection) {
  auto savepoint = TRY(db::Savepoint::begin(connection, "migrate_loyalty_v81"));
  TRY(run_upgrade(connection));
  return savepoint.release();
}

}  // namespace pos::customers
