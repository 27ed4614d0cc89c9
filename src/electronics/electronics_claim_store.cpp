#include "electronics/electronics_claim_store.hpp"

#include <string>

#include "db/statement.hpp"
#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_register_store.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

Result<json::Value> warranty_claim_from_row(const db::Row& row) {
  return json::Value::object({{"closed_at", json::json_value_from_opt_str(TRY(row.get_optional_text(2)))},
                              {"id", TRY(row.get_int64(0))},
                              {"opened_at", TRY(row.get_text(1))},
                              {"reason", TRY(row.get_text(3))},
                              {"resolution", TRY(row.get_text(4))},
                              {"status", TRY(row.get_text(5))}});
}

}  // namespace

Result<json::Value> db_electronics_register_add_warranty_claim(db::Database& database,
                                                               const WarrantyClaimRequest& request,
                                                               std::int64_t user_id, std::string_view user_name) {
  const std::int64_t id = request.electronics_id;
  const std::int64_t expected = request.expected_version;
  const std::string reason(phone::trim_unicode(request.reason));
  const std::string resolution(phone::trim_unicode(request.resolution));
  std::string status(phone::trim_unicode(request.status));
  if (status.empty()) status = "open";
  return run_electronics_change(
      database, user_id, user_name, std::nullopt,
      [&](db::Connection& c, const ElectronicsActor& actor) -> Result<ElectronicsChange> {
        const auto version = TRY(db::query_optional_row(
            c, "SELECT version FROM electronics_register WHERE id=?1 AND deleted_at IS NULL", {id}, db::read_int64));
        if (!version) return std::unexpected(electronics_not_found_error(id));
        if (*version != expected) return std::unexpected(version_conflict_error(expected, *version));
        const std::string opened_at = phone::utc_now_rfc3339();
        TRY(db::conn_execute(c,
                             "INSERT INTO electronics_warranty_claims (electronics_id, opened_at, reason, resolution, "
                             "status) VALUES (?1, ?2, ?3, ?4, ?5)",
                             {id, opened_at, reason, resolution, status}));
        const std::int64_t claim_id = db::last_insert_rowid(c);
        const auto changed = TRY(db::conn_execute(
            c,
            "UPDATE electronics_register SET lifecycle_status='warranty_claim', version=version+1, updated_at=?1, "
            "updated_by_id=?2, updated_by_name=?3 WHERE id=?4 AND version=?5",
            {opened_at, actor.id, actor.name, id, expected}));
        if (changed != 1) return phone::refuse("warranty claim version race");
        const auto device = TRY(fetch_electronics_record(c, id));
        json::Value result = json::Value::object(
            {{"claim_id", claim_id},
             {"device", device ? electronics_record_value(*device) : json::Value()},
             {"electronics_id", id},
             {"opened_at", opened_at},
             {"reason", reason},
             {"resolution", resolution},
             {"status", status}});
        return ElectronicsChange{ElectronicsAuditEntry{.electronics_id = id,
                                                       .action = "warranty_claim",
                                                       .reason = reason,
                                                       .request = json::Value::object({{"expected_version", expected}}),
                                                       .result = result,
                                                       .snapshot = std::nullopt},
                                 std::move(result)};
      });
}

Result<json::Value> db_electronics_register_list_warranty_claims(db::Database& database, std::int64_t electronics_id) {
  auto guard = TRY(database.conn());
  auto claims = TRY(db::query_rows(*guard,
                                   "SELECT id, opened_at, closed_at, reason, resolution, status FROM "
                                   "electronics_warranty_claims WHERE electronics_id=?1 ORDER BY opened_at DESC",
                                   {electronics_id}, warranty_claim_from_row));
  return json::Value(json::Array(std::move(claims)));
}

}  // namespace pos::electronics
