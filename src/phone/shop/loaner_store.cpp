#include "phone/shop/loaner_store.hpp"

#include <cmath>
#include <string>

#include "phone/shop/phone_shop_command_support.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_key_readers.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

constexpr std::string_view kEntity = "phone_shop_loaner";

// The fields of a loaner as the upsert writes them, checked.
struct LoanerFields {
  std::string device_label;
  std::string imei;
  bool in_use = false;
  std::optional<std::string> borrower_name;
  std::optional<std::string> borrower_phone;
  std::optional<std::string> service_order_id;
  std::optional<std::string> borrowed_at;
  std::optional<std::string> expected_return;
  std::optional<std::string> returned_at;
  double late_fee_per_day = 0.0;
  std::string notes;
  std::int64_t deposit_cents = 0;
  std::string deposit_status;
};

// Lent out for JSON true or an integer other than 0; anything else is not.
bool read_in_use(const json::Value& record) {
  const json::Value* member = record.get("in_use");
  if (member == nullptr) return false;
  if (member->is_bool()) return member->as_bool();
  if (member->kind() == json::Value::Kind::Int) return member->as_int() != 0;
  if (member->kind() == json::Value::Kind::UInt) return member->as_uint() != 0;
  return false;
}

Result<LoanerFields> read_loaner_fields(const json::Value& record) {
  LoanerFields f;
  f.device_label = TRY(json_require_trimmed_str(record, "device_label"));
  f.late_fee_per_day = json_get_f64_or_zero(record, "late_fee_per_day");
  if (!std::isfinite(f.late_fee_per_day) || f.late_fee_per_day < 0.0) return refuse("late_fee_per_day must be >= 0");
  f.imei = json_get_trimmed_str(record, "imei");
  f.in_use = read_in_use(record);
  f.service_order_id = json_get_optional_text(record, "service_order_id");
  f.borrower_name = json_get_optional_text(record, "borrower_name");
  if (f.in_use && !f.borrower_name && !f.service_order_id)
    return refuse("active loaner assignment requires a borrower or service order");
  f.deposit_cents = json_get_i64_lenient(record, "deposit_cents").value_or(0);
  if (f.deposit_cents < 0) return refuse("deposit_cents must be >= 0");
  f.deposit_status = json_get_trimmed_str(record, "deposit_status");
  if (f.deposit_status.empty()) f.deposit_status = "none";
  const std::string& s = f.deposit_status;
  if (s != "none" && s != "held" && s != "refunded" && s != "forfeited")
    return refuse("deposit_status must be none|held|refunded|forfeited");
  if (s == "held" && f.deposit_cents == 0) return refuse("held deposit requires deposit_cents > 0");
  if ((s == "refunded" || s == "forfeited") && f.deposit_cents == 0)
    return refuse("refunded/forfeited deposit requires deposit_cents > 0");
  f.borrower_phone = json_get_optional_text(record, "borrower_phone");
  f.borrowed_at = json_get_optional_text(record, "borrowed_at");
  f.expected_return = json_get_optional_text(record, "expected_return");
  f.returned_at = json_get_optional_text(record, "returned_at");
  f.notes = json_get_trimmed_str(record, "notes");
  return f;
}

}  // namespace

Result<json::Array> db_phone_shop_loaners_list(db::Database& db) {
  auto guard = TRY(db.conn());
  json::Array items;
  for (const auto& id : TRY(list_phone_shop_loaner_ids(*guard))) {
    auto record = TRY(load_phone_shop_loaner(*guard, id));
    if (!record) return refuse("loaner row missing");
    items.push_back(std::move(*record));
  }
  return items;
}

Result<json::Value> db_phone_shop_loaner_upsert(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                                const json::Value& record,
                                                std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const auto f = TRY(read_loaner_fields(record));

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto given_id = json_get_optional_text(record, "id");
    std::optional<IdVersion> stored;
    if (given_id) stored = TRY(select_phone_shop_loaners_id_version(connection, *given_id));
    TRY(check_loaner_uniqueness(connection, stored ? std::optional<std::string>(stored->id) : std::nullopt, f.imei,
                                f.in_use, f.service_order_id));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    const std::int64_t in_use = f.in_use ? 1 : 0;
    std::string id;
    if (!stored) {
      if (expected_version && *expected_version != 0) return refuse("loaner not found for expected_version");
      id = given_id ? *given_id : new_phone_shop_id("psl");
      TRY(db::conn_execute(
          connection,
          "INSERT INTO phone_shop_loaners (id, device_label, imei, in_use, borrower_name, borrower_phone, "
          "service_order_id, borrowed_at, expected_return, returned_at, late_fee_per_day, notes, deposit_cents, "
          "deposit_status, created_at, updated_at, created_by_id, created_by_name, updated_by_id, updated_by_name) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?15, ?16, ?17, ?16, ?17)",
          {id, f.device_label, f.imei, in_use, f.borrower_name, f.borrower_phone, f.service_order_id, f.borrowed_at,
           f.expected_return, f.returned_at, f.late_fee_per_day, f.notes, f.deposit_cents, f.deposit_status, at,
           who.id, who.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating a loaner");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      id = stored->id;
      const auto changed = TRY(db::conn_execute(
          connection,
          "UPDATE phone_shop_loaners SET device_label=?1, imei=?2, in_use=?3, borrower_name=?4, borrower_phone=?5, "
          "service_order_id=?6, borrowed_at=?7, expected_return=?8, returned_at=?9, late_fee_per_day=?10, "
          "notes=?11, deposit_cents=?12, deposit_status=?13, version=version+1, updated_at=?14, "
          "updated_by_id=?15, updated_by_name=?16 WHERE id=?17 AND version=?18",
          {f.device_label, f.imei, in_use, f.borrower_name, f.borrower_phone, f.service_order_id, f.borrowed_at,
           f.expected_return, f.returned_at, f.late_fee_per_day, f.notes, f.deposit_cents, f.deposit_status, at,
           who.id, who.name, id, *expected_version}));
      if (changed != 1) return refuse("loaner update failed");
    }
    auto stored_record = TRY(load_phone_shop_loaner(connection, id));
    if (!stored_record) return refuse("loaner disappeared");
    TRY(audit_phone_shop_change(connection, now, "phone_shop_loaner_upsert", who.name, kEntity, id, record,
                                *stored_record));
    return std::move(*stored_record);
  });
}

Result<void> db_phone_shop_loaner_delete(db::Database& db, const ShopUser& actor, const ShopClock& clock,
                                         std::string_view id, std::int64_t expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<void> {
    const auto version = TRY(select_phone_shop_loaners_version(connection, id));
    if (!version) return refuse("loaner not found");
    if (expected_version != *version) return std::unexpected(version_conflict_error(expected_version, *version));
    const auto changed = TRY(db::conn_execute(connection, "DELETE FROM phone_shop_loaners WHERE id=?1 AND version=?2",
                                              {id, expected_version}));
    if (changed != 1) return refuse("loaner delete failed (concurrent modification)");
    return audit_phone_shop_change(connection, clock(), "phone_shop_loaner_delete", who.name, kEntity, id,
                                   delete_audit_details("id", json::Value(id), expected_version, who.id),
                                   deleted_marker());
  });
}

}  // namespace pos::phone
