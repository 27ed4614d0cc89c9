#include "phone/shop/supplier_rma_store.hpp"

#include <string>

#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_supplier_rma";

bool is_rma_status(std::string_view status) {
  return status == "pending" || status == "shipped" || status == "credited" || status == "rejected";
}

}  // namespace

Result<json::Value> db_phone_shop_supplier_rma_list_page(db::Database& db, const PageRequest& page) {
  TRY(check_page_cursor(page));
  const std::int64_t limit = clamp_page_limit(page.limit);
  auto guard = TRY(db.conn());
  const db::Param params[] = {page.before_updated_at, page.before_id, limit + 1};
  return keyed_record_page<std::string>(
      *guard,
      std::string("SELECT id FROM phone_shop_supplier_rma_records WHERE ") + std::string(kCursorCondition) +
          " ORDER BY updated_at DESC, id DESC LIMIT ?3",
      params, limit, [](db::Connection& c, const std::string& id) { return load_phone_shop_supplier_rma(c, id); },
      "RMA row missing");
}

Result<json::Value> db_phone_shop_supplier_rma_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                      const json::Value& record,
                                                      std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const auto supplier_name = TRY(json_require_trimmed_str(record, "supplier_name"));
  const auto status = TRY(json_require_trimmed_str(record, "status"));
  if (!is_rma_status(status)) return refuse("invalid supplier RMA status");
  const std::string item_imei_or_sku = json_get_trimmed_str(record, "item_imei_or_sku");
  const std::string item_name = json_get_trimmed_str(record, "item_name");
  const std::string rma_number = json_get_trimmed_str(record, "rma_number");
  const std::string reason = json_get_trimmed_str(record, "reason");
  const std::string notes = json_get_trimmed_str(record, "notes");
  const auto ship_date = json_get_optional_text(record, "ship_date");
  const std::int64_t expected_credit_cents = json_get_i64_lenient(record, "expected_credit_cents").value_or(0);

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto given_id = json_get_optional_text(record, "id");
    std::optional<IdVersion> stored;
    if (given_id) stored = TRY(select_phone_shop_supplier_rma_records_id_version(connection, *given_id));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    std::string id;
    if (!stored) {
      if (expected_version && *expected_version != 0) return refuse("supplier RMA not found for expected_version");
      id = given_id ? *given_id : new_phone_shop_id("psrma");
      TRY(db::conn_execute(
          connection,
          "INSERT INTO phone_shop_supplier_rma_records (id, supplier_name, item_imei_or_sku, item_name, rma_number, "
          "reason, ship_date, expected_credit_cents, status, notes, created_at, updated_at, created_by_id, "
          "updated_by_id, created_by_name, updated_by_name) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, ?12, ?12, ?13, ?13)",
          {id, supplier_name, item_imei_or_sku, item_name, rma_number, reason, ship_date, expected_credit_cents,
           status, notes, at, who.id, who.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating a supplier RMA");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      id = stored->id;
      const auto changed = TRY(db::conn_execute(
          connection,
          "UPDATE phone_shop_supplier_rma_records SET supplier_name=?1, item_imei_or_sku=?2, item_name=?3, "
          "rma_number=?4, reason=?5, ship_date=?6, expected_credit_cents=?7, status=?8, notes=?9, "
          "version=version+1, updated_at=?10, updated_by_id=?11, updated_by_name=?12 WHERE id=?13 AND version=?14",
          {supplier_name, item_imei_or_sku, item_name, rma_number, reason, ship_date, expected_credit_cents, status,
           notes, at, who.id, who.name, id, *expected_version}));
      if (changed != 1) return refuse("supplier RMA update failed");
    }
    auto stored_record = TRY(load_phone_shop_supplier_rma(connection, id));
    if (!stored_record) return refuse("supplier RMA disappeared");
    TRY(audit_phone_shop_change(connection, now, "phone_shop_supplier_rma_upsert", who.name, kEntity, id, record,
                                *stored_record));
    return std::move(*stored_record);
  });
}

Result<void> db_phone_shop_supplier_rma_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                               std::string_view id, std::int64_t expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<void> {
    const auto version = TRY(select_phone_shop_supplier_rma_records_version(connection, id));
    if (!version) return refuse("supplier rma not found");
    if (expected_version != *version) return std::unexpected(version_conflict_error(expected_version, *version));
    const auto changed = TRY(db::conn_execute(
        connection, "DELETE FROM phone_shop_supplier_rma_records WHERE id=?1 AND version=?2", {id, expected_version}));
    if (changed != 1) return refuse("supplier rma delete failed (concurrent modification)");
    return audit_phone_shop_change(connection, clock(), "phone_shop_supplier_rma_delete", who.name, kEntity, id,
                                   delete_audit_details("id", json::Value(id), expected_version, who.id),
                                   deleted_marker());
  });
}

}  // namespace pos::phone
