#include "phone/shop/bom_preset_store.hpp"

#include <string>

#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_parts_bom";

}  // namespace

Result<json::Array> db_phone_shop_parts_bom_list(db::Database& db) {
  auto guard = TRY(db.conn());
  json::Array items;
  for (const auto& id : TRY(list_bom_preset_ids(*guard))) {
    auto record = TRY(load_phone_shop_parts_bom_preset(*guard, id));
    if (!record) return refuse("bom row missing");
    items.push_back(std::move(*record));
  }
  return items;
}

Result<json::Value> db_phone_shop_parts_bom_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                   const json::Value& record,
                                                   std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const auto brand = TRY(json_require_trimmed_str(record, "brand"));
  const auto model = TRY(json_require_trimmed_str(record, "model"));
  // Any value is written; one that is not an array fails the read-back, which
  // undoes the write with the array refusal.
  const std::string parts = json_array_text_or_empty(record.get("parts"));

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto given_id = json_get_optional_text(record, "id");
    std::optional<IdVersion> stored;
    if (given_id) stored = TRY(select_phone_shop_parts_bom_presets_id_version(connection, *given_id));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    std::string id;
    if (!stored) {
      if (expected_version && *expected_version != 0) return refuse("BOM preset not found for expected_version");
      id = given_id ? *given_id : new_phone_shop_id("psb");
      TRY(db::conn_execute(connection,
                           "INSERT INTO phone_shop_parts_bom_presets (id, brand, model, parts_json, created_at, "
                           "updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?6, ?7)",
                           {id, brand, model, parts, at, who.id, who.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating a BOM preset");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      id = stored->id;
      const auto changed = TRY(db::conn_execute(
          connection,
          "UPDATE phone_shop_parts_bom_presets SET brand=?1, model=?2, parts_json=?3, version=version+1, "
          "updated_at=?4, updated_by_id=?5, updated_by_name=?6 WHERE id=?7 AND version=?8",
          {brand, model, parts, at, who.id, who.name, id, *expected_version}));
      if (changed != 1) return refuse("BOM preset update failed");
    }
    auto stored_record = TRY(load_phone_shop_parts_bom_preset(connection, id));
    if (!stored_record) return refuse("BOM preset disappeared");
    TRY(audit_phone_shop_change(connection, now, "phone_shop_parts_bom_upsert", who.name, kEntity, id, record,
                                *stored_record));
    return std::move(*stored_record);
  });
}

Result<void> db_phone_shop_parts_bom_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                            std::string_view id, std::int64_t expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<void> {
    const auto version = TRY(select_phone_shop_parts_bom_presets_version(connection, id));
    if (!version) return refuse("BOM preset not found");
    if (expected_version != *version) return std::unexpected(version_conflict_error(expected_version, *version));
    const auto changed = TRY(db::conn_execute(
        connection, "DELETE FROM phone_shop_parts_bom_presets WHERE id=?1 AND version=?2", {id, expected_version}));
    if (changed != 1) return refuse("BOM preset delete failed");
    return audit_phone_shop_change(connection, clock(), "phone_shop_parts_bom_delete", who.name, kEntity, id,
                                   delete_audit_details("id", json::Value(id), expected_version, std::nullopt),
                                   deleted_marker());
  });
}

}  // namespace pos::phone
