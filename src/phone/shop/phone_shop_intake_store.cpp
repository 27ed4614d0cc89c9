#include "phone/shop/phone_shop_intake_store.hpp"

#include <string>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_intake";

bool is_cosmetic_grade(std::string_view grade) {
  return grade == "A" || grade == "B" || grade == "C" || grade == "D";
}

}  // namespace

Result<json::Value> db_phone_shop_intake_get(db::Database& db, std::int64_t phone_register_id) {
  auto guard = TRY(db.conn());
  auto record = TRY(load_phone_shop_intake(*guard, phone_register_id));
  return record ? std::move(*record) : json::Value();
}

Result<json::Value> db_phone_shop_intake_upsert(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                                const json::Value& record,
                                                std::optional<std::int64_t> expected_version) {
  const TrustedActor actor = TRY(require_trusted_actor(user));
  const auto phone_register_id = json_get_i64_lenient(record, "phone_register_id");
  if (!phone_register_id) return refuse("phone_register_id must be an integer");
  const auto grade = json_get_optional_text(record, "cosmetic_grade");
  if (grade && !is_cosmetic_grade(*grade)) return refuse("cosmetic_grade must be A|B|C|D");

  return run_phone_shop_write(db, [&](db::Connection& c) -> Result<json::Value> {
    auto existing = TRY(select_phone_shop_intakes_id_version(c, *phone_register_id));
    const std::string now = phone_shop_now_rfc3339(clock());
    const std::string notes = json_get_trimmed_str(record, "cosmetic_notes");
    const std::string accessories = json_object_text_or_empty(record.get("accessories"));
    const std::string photos = json_array_text_or_empty(record.get("intake_photos"));
    std::string id;
    if (!existing) {
      if (expected_version && *expected_version != 0) return refuse("intake not found for expected_version");
      id = new_phone_shop_id("psi");
      TRY(db::conn_execute(c,
                           "INSERT INTO phone_shop_intakes (id,phone_register_id,cosmetic_grade,cosmetic_notes,"
                           "accessories_json,intake_photos_json,created_at,updated_at,created_by_id,created_by_name,"
                           "updated_by_id,updated_by_name) VALUES (?1,?2,?3,?4,?5,?6,?7,?7,?8,?9,?8,?9)",
                           {id, *phone_register_id, grade, notes, accessories, photos, now, actor.id,
                            actor.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating an existing intake");
      if (*expected_version != existing->version) {
        return std::unexpected(version_conflict_error(*expected_version, existing->version));
      }
      id = existing->id;
      const std::int64_t changed = TRY(db::conn_execute(
          c,
          "UPDATE phone_shop_intakes SET cosmetic_grade=?1, cosmetic_notes=?2, accessories_json=?3, "
          "intake_photos_json=?4, version=version+1, updated_at=?5, updated_by_id=?6, updated_by_name=?7 "
          "WHERE phone_register_id=?8 AND version=?9",
          {grade, notes, accessories, photos, now, actor.id, actor.name, *phone_register_id,
           *expected_version}));
      if (changed != 1) return refuse("intake update failed (concurrent modification)");
    }
    auto saved = TRY(load_phone_shop_intake(c, *phone_register_id));
    if (!saved) return refuse("intake disappeared");
    TRY(audit_phone_shop_change(c, clock(), "phone_shop_intake_upsert", actor.name, kEntity, id, record, *saved));
    return std::move(*saved);
  });
}

Result<void> db_phone_shop_intake_delete(db::Database& db, const ShopClock& clock, const ShopUser& user,
                                         std::int64_t phone_register_id, std::int64_t expected_version) {
  const TrustedActor actor = TRY(require_trusted_actor(user));
  return run_phone_shop_write(db, [&](db::Connection& c) -> Result<void> {
    auto existing = TRY(select_phone_shop_intakes_id_version(c, phone_register_id));
    if (!existing) return refuse("intake not found");
    if (existing->version != expected_version) {
      return std::unexpected(version_conflict_error(expected_version, existing->version));
    }
    const std::int64_t changed =
        TRY(db::conn_execute(c, "DELETE FROM phone_shop_intakes WHERE phone_register_id=?1 AND version=?2",
                             {phone_register_id, expected_version}));
    if (changed != 1) return refuse("intake delete failed (concurrent modification)");
    TRY(audit_phone_shop_change(
        c, clock(), "phone_shop_intake_delete", actor.name, kEntity, existing->id,
        delete_audit_details("phone_register_id", json::Value(phone_register_id), expected_version, actor.id),
        deleted_marker()));
    return {};
  });
}

Result<json::Value> db_phone_shop_intake_list_page(db::Database& db, const PageRequest& page) {
  TRY(check_page_cursor(page));
  const std::int64_t limit = clamp_page_limit(page.limit);
  auto guard = TRY(db.conn());
  static const std::string kSql =
      fmt::format("SELECT phone_register_id FROM phone_shop_intakes WHERE {} ORDER BY updated_at DESC, id DESC LIMIT ?3",
                  kCursorCondition);
  const db::Param params[] = {page.before_updated_at, page.before_id, limit + 1};
  return keyed_record_page<std::int64_t>(
      *guard, kSql, params, limit,
      [](db::Connection& c, std::int64_t key) { return load_phone_shop_intake(c, key); }, "intake row missing");
}

}  // namespace pos::phone
