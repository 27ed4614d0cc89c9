#include "phone/shop/technician_store.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_technician";

// A number as it is; a text only when the whole of it reads as a number;
// anything else 0. Then 0..100, finite.
Result<double> read_commission(const json::Value& record) {
  const double pct = json_get_f64_or_zero(record, "default_commission_pct");
  if (!std::isfinite(pct) || pct < 0.0 || pct > 100.0) return refuse("commission_pct must be between 0 and 100");
  return pct;
}

// true/false as given; an integer is active unless 0 (one beyond the signed
// 64-bit range reads as inactive); a number with a fraction or exponent is
// inactive; anything else (missing, null, text, array, object) is active.
bool read_active(const json::Value& record) {
  const json::Value* member = record.get("active");
  if (member == nullptr) return true;
  switch (member->kind()) {
    case json::Value::Kind::Bool: return member->as_bool();
    case json::Value::Kind::Int: return member->as_int() != 0;
    case json::Value::Kind::UInt:
      return member->as_uint() != 0 &&
             member->as_uint() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    case json::Value::Kind::Real: return false;
    default: return true;
  }
}

Result<json::Value> reload(db::Connection& connection, std::string_view id) {
  auto record = TRY(load_phone_shop_technician(connection, id));
  if (!record) return refuse("technician disappeared");
  return std::move(*record);
}

}  // namespace

Result<json::Array> db_phone_shop_technicians_list(db::Database& db) {
  auto guard = TRY(db.conn());
  json::Array items;
  for (const auto& id : TRY(list_phone_shop_technician_ids(*guard))) {
    auto record = TRY(load_phone_shop_technician(*guard, id));
    if (!record) return refuse("technician row missing");
    items.push_back(std::move(*record));
  }
  return items;
}

Result<json::Value> db_phone_shop_technician_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                    const json::Value& record,
                                                    std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const auto name = TRY(json_require_trimmed_str(record, "name"));
  const double commission = TRY(read_commission(record));
  const bool active = read_active(record);

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto given_id = json_get_optional_text(record, "id");
    std::optional<IdVersion> stored;
    if (given_id) stored = TRY(select_phone_shop_technicians_id_version(connection, *given_id));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    std::string id;
    if (!stored) {
      if (expected_version && *expected_version != 0) return refuse("technician not found for expected_version");
      id = given_id ? *given_id : new_phone_shop_id("pst");
      TRY(db::conn_execute(connection,
                           "INSERT INTO phone_shop_technicians (id, name, default_commission_pct, active, created_at, "
                           "updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?6, ?7)",
                           {id, name, commission, std::int64_t{active ? 1 : 0}, at, who.id, who.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating a technician");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      id = stored->id;
      const auto changed = TRY(db::conn_execute(
          connection,
          "UPDATE phone_shop_technicians SET name=?1, default_commission_pct=?2, active=?3, version=version+1, "
          "updated_at=?4, updated_by_id=?5, updated_by_name=?6 WHERE id=?7 AND version=?8",
          {name, commission, std::int64_t{active ? 1 : 0}, at, who.id, who.name, id, *expected_version}));
      if (changed != 1) return refuse("technician update failed");
    }
    auto stored_record = TRY(reload(connection, id));
    TRY(audit_phone_shop_change(connection, now, "phone_shop_technician_upsert", who.name, kEntity, id, record,
                                stored_record));
    return stored_record;
  });
}

Result<json::Value> db_phone_shop_technician_deactivate(db::Database& db, const ShopUser& actor,
                                                        const ShopClock& clock, std::string_view id,
                                                        std::int64_t expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto stored = TRY(select_phone_shop_technicians_id_version(connection, id));
    if (!stored) return refuse("technician not found");
    if (expected_version != stored->version)
      return std::unexpected(version_conflict_error(expected_version, stored->version));
    const auto now = clock();
    const auto changed = TRY(db::conn_execute(
        connection,
        "UPDATE phone_shop_technicians SET active=0, version=version+1, updated_at=?1, updated_by_id=?2, "
        "updated_by_name=?3 WHERE id=?4 AND version=?5",
        {phone_shop_now_rfc3339(now), who.id, who.name, id, expected_version}));
    if (changed != 1) return refuse("technician deactivate failed");
    auto stored_record = TRY(reload(connection, id));
    const auto details =
        json::Value::object({{"expected_version", json::Value(expected_version)}, {"id", json::Value(id)}});
    TRY(audit_phone_shop_change(connection, now, "phone_shop_technician_deactivate", who.name, kEntity, id,
                                details, stored_record));
    return stored_record;
  });
}

}  // namespace pos::phone
