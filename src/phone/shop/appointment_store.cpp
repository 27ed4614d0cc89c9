#include "phone/shop/appointment_store.hpp"

#include "phone/shop/phone_shop_command_support.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_appointment";

bool is_appointment_type(std::string_view type) {
  return type == "drop_off" || type == "pickup" || type == "consultation";
}
bool is_appointment_status(std::string_view status) {
  return status == "scheduled" || status == "completed" || status == "no_show" || status == "cancelled";
}

struct AppointmentFields {
  std::string type;
  std::string status;
  std::optional<std::string> status_reason;
  std::string scheduled_at;  // normalised: YYYY-MM-DDTHH:MM:SS.mmmZ
  std::optional<std::int64_t> customer_id;
  std::string customer_name;
  std::string customer_phone;
  std::string device_label;
  std::string notes;
};

Result<AppointmentFields> read_appointment_fields(const json::Value& record) {
  AppointmentFields f;
  f.type = TRY(json_require_trimmed_str(record, "type"));
  if (!is_appointment_type(f.type)) return refuse("invalid appointment type");
  f.status = TRY(json_require_trimmed_str(record, "status"));
  if (!is_appointment_status(f.status)) return refuse("invalid appointment status");
  if (auto reason = json_get_optional_text(record, "status_reason")) {
    std::string trimmed(trim_unicode(*reason));
    if (!trimmed.empty()) f.status_reason = std::move(trimmed);
  }
  if ((f.status == "no_show" || f.status == "cancelled") && !f.status_reason)
    return refuse("status_reason is required when status is cancelled or no_show");
  f.scheduled_at = TRY(normalize_scheduled_at(TRY(json_require_trimmed_str(record, "scheduled_at"))));
  f.customer_id = json_get_i64_lenient(record, "customer_id");
  f.customer_name = json_get_trimmed_str(record, "customer_name");
  f.customer_phone = json_get_trimmed_str(record, "customer_phone");
  f.device_label = json_get_trimmed_str(record, "device_label");
  f.notes = json_get_trimmed_str(record, "notes");
  return f;
}

}  // namespace

Result<json::Value> db_phone_shop_appointment_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                     const json::Value& record,
                                                     std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const auto f = TRY(read_appointment_fields(record));

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto given_id = json_get_optional_text(record, "id");
    std::optional<IdVersion> stored;
    if (given_id) stored = TRY(select_phone_shop_appointments_id_version(connection, *given_id));
    // Checked under the write lock, so no other booking can take the slot
    // between the check and this write.
    TRY(check_appointment_clash(connection, stored ? std::optional<std::string>(stored->id) : std::nullopt,
                                f.scheduled_at, f.status));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    std::string id;
    if (!stored) {
      if (expected_version && *expected_version != 0) return refuse("appointment not found for expected_version");
      id = given_id ? *given_id : new_phone_shop_id("psa");
      TRY(db::conn_execute(
          connection,
          "INSERT INTO phone_shop_appointments (id, customer_id, customer_name, customer_phone, device_label, "
          "scheduled_at, type, notes, status, status_reason, created_at, updated_at, created_by_id, created_by_name, "
          "updated_by_id, updated_by_name) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, ?12, ?13, ?12, ?13)",
          {id, f.customer_id, f.customer_name, f.customer_phone, f.device_label, f.scheduled_at, f.type, f.notes,
           f.status, f.status_reason, at, who.id, who.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating an appointment");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      id = stored->id;
      const auto changed = TRY(db::conn_execute(
          connection,
          "UPDATE phone_shop_appointments SET customer_id=?1, customer_name=?2, customer_phone=?3, device_label=?4, "
          "scheduled_at=?5, type=?6, notes=?7, status=?8, status_reason=?9, version=version+1, updated_at=?10, "
          "updated_by_id=?11, updated_by_name=?12 WHERE id=?13 AND version=?14",
          {f.customer_id, f.customer_name, f.customer_phone, f.device_label, f.scheduled_at, f.type, f.notes,
           f.status, f.status_reason, at, who.id, who.name, id, *expected_version}));
      if (changed != 1) return refuse("appointment update failed");
    }
    auto stored_record = TRY(load_phone_shop_appointment(connection, id));
    if (!stored_record) return refuse("appointment disappeared");
    TRY(audit_phone_shop_change(connection, now, "phone_shop_appointment_upsert", who.name, kEntity, id, record,
                                *stored_record));
    return std::move(*stored_record);
  });
}

Result<void> db_phone_shop_appointment_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                              std::string_view id, std::int64_t expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<void> {
    const auto version = TRY(select_phone_shop_appointments_version(connection, id));
    if (!version) return refuse("appointment not found");
    if (expected_version != *version) return std::unexpected(version_conflict_error(expected_version, *version));
    const auto changed = TRY(db::conn_execute(
        connection, "DELETE FROM phone_shop_appointments WHERE id=?1 AND version=?2", {id, expected_version}));
    if (changed != 1) return refuse("appointment delete failed (concurrent modification)");
    return audit_phone_shop_change(connection, clock(), "phone_shop_appointment_delete", who.name, kEntity, id,
                                   delete_audit_details("id", json::Value(id), expected_version, who.id),
                                   deleted_marker());
  });
}

Result<json::Value> db_phone_shop_appointments_list_page(db::Database& db, const PageRequest& page,
                                                         const std::optional<std::string>& status) {
  TRY(check_page_cursor(page));
  if (status && !is_appointment_status(*status)) return refuse("invalid appointment status filter");
  const std::int64_t limit = clamp_page_limit(page.limit);
  auto guard = TRY(db.conn());
  const db::Param params[] = {page.before_updated_at, page.before_id, limit + 1, status};
  return keyed_record_page<std::string>(
      *guard,
      std::string("SELECT id FROM phone_shop_appointments WHERE (?4 IS NULL OR status=?4) AND ") +
          std::string(kCursorCondition) + " ORDER BY updated_at DESC, id DESC LIMIT ?3",
      params, limit, [](db::Connection& c, const std::string& id) { return load_phone_shop_appointment(c, id); },
      "appointment row missing");
}

}  // namespace pos::phone
