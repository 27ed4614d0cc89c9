#include <string>
#include <string_view>
#include <vector>

#include "db/schema_probe.hpp"
#include "db/schema_steps.hpp"
#include "db/statement.hpp"
#include "history/rewind_common.hpp"
#include "history/rewind_schema.hpp"

namespace pos::history {

namespace {

struct ActorColumn {
  std::string_view table;
  std::string_view column;
};

constexpr ActorColumn kActorColumns[] = {
    {"rewind_business_events", "actor_user_id"},
    {"rewind_repair_previews", "created_by_user_id"},
    {"rewind_repair_executions", "actor_user_id"},
    {"loyalty_transactions", "created_by_user_id"},
    {"loyalty_transactions_v81_backup", "created_by_user_id"},
};

// The kept copy of the older loyalty ledger may come from a layout without the
// user column; it then holds no user id to clear, and its plain append-only
// triggers stay as they are instead of failing every start.
constexpr std::string_view kBackupTable = "loyalty_transactions_v81_backup";

std::string quoted_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Result<std::vector<std::string>> table_columns(db::Connection& connection, std::string_view table) {
  return db::query_rows(connection, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", {table},
                        db::read_text);
}

}  // namespace

Result<void> migrate_rewind_actor_columns(db::Connection& connection) {
  for (const auto& [table, column] : kActorColumns) {
    if (!TRY(db::table_exists(connection, table))) continue;
    auto columns = TRY(table_columns(connection, table));
    std::string unchanged;
    bool has_actor = false;
    for (const auto& name : columns) {
      if (name == column) {
        has_actor = true;
        continue;
      }
      if (!unchanged.empty()) unchanged += " AND ";
      auto quoted = quoted_identifier(name);
      unchanged += "OLD." + quoted + " IS NEW." + quoted;
    }
    if (!has_actor) {
      if (table == kBackupTable) continue;
      return refuse("REWIND_ACTOR_COLUMN_MISSING");
    }
    std::string t(table);
    std::string c(column);
    std::string condition = "OLD." + c + " IS NOT NULL AND NEW." + c +
                            " IS NULL AND NOT EXISTS (SELECT 1 FROM users WHERE id=OLD." + c + ")";
    if (!unchanged.empty()) condition += " AND " + unchanged;
    std::string sql = "DROP TRIGGER IF EXISTS " + t + "_immutable_update;" + "CREATE TRIGGER " + t +
                      "_immutable_update BEFORE UPDATE ON " + t + " WHEN NOT (" + condition +
                      ") BEGIN SELECT RAISE(ABORT, 'REWIND_IMMUTABLE'); END;";
    TRY(db::run_required_batch(connection, sql));
  }
  return {};
}

}  // namespace pos::history
