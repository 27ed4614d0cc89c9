#include "phone/phone_shop_import.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "db/settings.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"
#include "phone/legacy_json.hpp"
#include "phone/phone_shop_schema.hpp"

namespace pos::phone {
namespace {

constexpr const char* kActorId = "migration";
constexpr const char* kActorName = "System Migration";

Result<std::optional<std::string>> read_phone_shop_legacy_setting(db::Connection& c, std::string_view key) {
  return db::query_optional_row(c, "SELECT value FROM settings WHERE key=?1", {key}, db::read_text);
}

// Runs one record under its own savepoint. `body` answers whether it
// inserted a row; a record failure rolls back that record alone and keeps it
// in quarantine; any other failure ends the import.
template <class Body>
Result<void> import_record(db::Connection& c, std::string_view source_key, std::int64_t index,
                           const json::Value& raw, std::int64_t& counter, Body&& body) {
  TRY(db::conn_execute_no_params(c, "SAVEPOINT phone_shop_legacy_record"));
  Result<bool> inserted = body();
  if (!inserted) {
    TRY(db::conn_execute_batch(
        c, "ROLLBACK TO SAVEPOINT phone_shop_legacy_record; RELEASE SAVEPOINT phone_shop_legacy_record"));
    if (!is_record_failure(inserted.error())) return std::unexpected(inserted.error());
    return quarantine_phone_shop_value(c, source_key, index, raw, inserted.error().message);
  }
  TRY(db::conn_execute_no_params(c, "RELEASE SAVEPOINT phone_shop_legacy_record"));
  if (*inserted) ++counter;
  return {};
}

// Reads and parses a family's setting; none when there is nothing to import
// (no setting, or a value quarantined whole).
Result<std::optional<json::Value>> read_family_value(db::Connection& c, std::string_view key, bool want_array) {
  auto text = TRY(read_phone_shop_legacy_setting(c, key));
  if (!text) return std::optional<json::Value>();
  auto parsed = json::parse_json_value_text(*text);
  if (!parsed) {
    TRY(quarantine_phone_shop_record(c, key, std::nullopt, *text, "invalid JSON: " + parsed.error().message));
    return std::optional<json::Value>();
  }
  if (want_array ? !parsed->is_array() : !parsed->is_object()) {
    TRY(quarantine_phone_shop_value(c, key, std::nullopt, *parsed,
                                    want_array ? "expected a JSON array" : "expected a JSON object"));
    return std::optional<json::Value>();
  }
  return std::optional<json::Value>(std::move(*parsed));
}

Result<bool> row_exists(db::Connection& c, std::string_view sql, const db::Param& key) {
  auto statement = TRY(db::conn_prepare(c, sql));
  TRY(statement.bind(std::span<const db::Param>(&key, 1)));
  auto row = TRY(statement.step());
  return row.has_value();
}

// Array families: the record's own "id", or a legacy id from its content.
using ArrayInsert = Result<void> (*)(db::Connection&, const json::Value&, const std::string& id);

Result<void> import_array_family(db::Connection& c, std::string_view key, std::string_view table,
                                 std::string_view prefix, std::int64_t& counter, ArrayInsert insert) {
  auto value = TRY(read_family_value(c, key, true));
  if (!value) return {};
  // The table name comes from the fixed family list of this file.
  const std::string exists_sql = fmt::format("SELECT 1 FROM {} WHERE id=?1", table);
  const auto& elements = value->as_array();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const json::Value& record = elements[i];
    const auto index = static_cast<std::int64_t>(i);
    TRY(import_record(c, key, index, record, counter, [&]() -> Result<bool> {
      std::string id = json_get_trimmed_str(record, "id");
      if (id.empty()) id = legacy_record_id(prefix, record, index);
      if (TRY(row_exists(c, exists_sql, db::Param(id)))) return false;
      TRY(insert(c, record, id));
      return true;
    }));
  }
  return {};
}

double clamp_percent(double value) {
  // NaN is left alone: it binds as NULL and the NOT NULL rule refuses it.
  if (std::isnan(value)) return value;
  return std::clamp(value, 0.0, 100.0);
}

Result<void> insert_technician(db::Connection& c, const json::Value& r, const std::string& id) {
  std::string name = TRY(json_require_trimmed_str(r, "name"));
  double commission = clamp_percent(json_get_f64_or_zero(r, "default_commission_pct"));
  std::int64_t active = 1;
  if (const json::Value* member = r.get("active")) {
    if (member->is_bool()) active = member->as_bool() ? 1 : 0;
    else if (member->is_number()) active = (member->get_i64() && *member->get_i64() != 0) ? 1 : 0;
  }
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_shop_technicians (id,name,default_commission_pct,active,created_at,"
                       "updated_at, created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                       "(?1,?2,?3,?4,?5,?5,?6,?7,?6,?7)",
                       {id, name, commission, active, utc_now_rfc3339(), kActorId, kActorName}));
  return {};
}

Result<void> insert_bom_preset(db::Connection& c, const json::Value& r, const std::string& id) {
  std::string brand = TRY(json_require_trimmed_str(r, "brand"));
  std::string model = TRY(json_require_trimmed_str(r, "model"));
  std::string parts = json_text_or(r, "parts", "[]");
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_shop_parts_bom_presets (id,brand,model,parts_json,created_at,updated_at, "
                       "created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                       "(?1,?2,?3,?4,?5,?5,?6,?7,?6,?7)",
                       {id, brand, model, parts, utc_now_rfc3339(), kActorId, kActorName}));
  return {};
}

Result<std::string> require_one_of(const json::Value& r, std::string_view key,
                                   std::initializer_list<std::string_view> allowed, std::string_view refusal) {
  std::string value = TRY(json_require_trimmed_str(r, key));
  if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) return refuse(refusal);
  return value;
}

Result<void> insert_supplier_rma(db::Connection& c, const json::Value& r, const std::string& id) {
  std::string status =
      TRY(require_one_of(r, "status", {"pending", "shipped", "credited", "rejected"}, "invalid supplier RMA status"));
  std::string supplier = TRY(json_require_trimmed_str(r, "supplier_name"));
  std::string updated_at = json_get_optional_text(r, "updated_at").value_or(utc_now_rfc3339());
  std::string created_at = json_get_optional_text(r, "created_at").value_or(updated_at);
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_shop_supplier_rma_records (id,supplier_name,item_imei_or_sku,item_name,rma_number,reason,"
      "ship_date, expected_credit_cents,status,notes,created_at,updated_at, created_by_id,created_by_name,"
      "updated_by_id,updated_by_name) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?13,?14)",
      {id, supplier, json_get_trimmed_str(r, "item_imei_or_sku"), json_get_trimmed_str(r, "item_name"),
       json_get_trimmed_str(r, "rma_number"), json_get_trimmed_str(r, "reason"),
       json_get_optional_text(r, "ship_date"), json_get_i64_lenient(r, "expected_credit_cents").value_or(0), status,
       json_get_trimmed_str(r, "notes"), created_at, updated_at, kActorId, kActorName}));
  return {};
}

Result<void> insert_appointment(db::Connection& c, const json::Value& r, const std::string& id) {
  std::string type =
      TRY(require_one_of(r, "type", {"drop_off", "pickup", "consultation"}, "invalid appointment type"));
  std::string status = TRY(require_one_of(r, "status", {"scheduled", "completed", "no_show", "cancelled"},
                                          "invalid appointment status"));
  std::string scheduled_at = TRY(json_require_trimmed_str(r, "scheduled_at"));
  std::string updated_at = json_get_optional_text(r, "updated_at").value_or(utc_now_rfc3339());
  std::string created_at = json_get_optional_text(r, "created_at").value_or(updated_at);
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_shop_appointments (id,customer_id,customer_name,customer_phone,device_label,scheduled_at,"
      "type,notes,status, created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?12,?13)",
      {id, json_get_i64_lenient(r, "customer_id"), json_get_trimmed_str(r, "customer_name"),
       json_get_trimmed_str(r, "customer_phone"), json_get_trimmed_str(r, "device_label"), scheduled_at, type,
       json_get_trimmed_str(r, "notes"), status, created_at, updated_at, kActorId, kActorName}));
  return {};
}

Result<void> insert_loaner(db::Connection& c, const json::Value& r, const std::string& id) {
  std::string label = TRY(json_require_trimmed_str(r, "device_label"));
  std::int64_t in_use = 0;
  if (const json::Value* member = r.get("in_use")) {
    if (member->is_bool()) in_use = member->as_bool() ? 1 : 0;
    else if (member->is_integer()) in_use = (member->get_i64() && *member->get_i64() != 0) ? 1 : 0;
  }
  double fee = json_get_f64_or_zero(r, "late_fee_per_day");
  if (!(fee > 0)) fee = 0;
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_shop_loaners (id,device_label,imei,in_use,borrower_name,borrower_phone,service_order_id, "
      "borrowed_at,expected_return,returned_at,late_fee_per_day,notes, created_at,updated_at,created_by_id,"
      "created_by_name,updated_by_id,updated_by_name) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?13,?14,?15,?14,?15)",
      {id, label, json_get_trimmed_str(r, "imei"), in_use, json_get_optional_text(r, "borrower_name"),
       json_get_optional_text(r, "borrower_phone"), json_get_optional_text(r, "service_order_id"),
       json_get_optional_text(r, "borrowed_at"), json_get_optional_text(r, "expected_return"),
       json_get_optional_text(r, "returned_at"), fee, json_get_trimmed_str(r, "notes"), utc_now_rfc3339(), kActorId,
       kActorName}));
  return {};
}

Result<void> insert_contract(db::Connection& c, const json::Value& r, const std::string& id) {
  auto phone = json_get_i64_lenient(r, "phone_register_id");
  if (!phone) return refuse("phone_register_id must be an integer");
  std::string language = TRY(require_one_of(r, "language", {"en", "fr", "ar", "es"}, "language must be en|fr|ar|es"));
  std::string html = TRY(json_require_trimmed_str(r, "contract_html"));
  std::string signed_at = TRY(json_require_trimmed_str(r, "signed_at"));
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_shop_contracts (id,phone_register_id,language,contract_html,seller_signature_ref,"
      "shop_signature_ref, cin_front_photo_ref,cin_back_photo_ref,device_photo_ref,imei_verified_at,signed_at, "
      "contract_version,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?13,?14,?15,?14,?15)",
      {id, *phone, language, html, json_get_optional_text(r, "seller_signature"),
       json_get_optional_text(r, "shop_signature"), json_get_optional_text(r, "cin_front_photo"),
       json_get_optional_text(r, "cin_back_photo"), json_get_optional_text(r, "device_photo"),
       json_get_optional_text(r, "imei_verified_at"), signed_at, json_get_i64_lenient(r, "version").value_or(1),
       signed_at, kActorId, kActorName}));
  return {};
}

// Object families: members in ascending key order (the value tree keeps
// them so); the natural key decides existence; a quarantined member is kept
// as the one-member object {key: value}.
template <class Body>
Result<void> import_object_family(db::Connection& c, std::string_view key, std::int64_t& counter, Body&& body) {
  auto value = TRY(read_family_value(c, key, false));
  if (!value) return {};
  std::int64_t index = 0;
  for (const auto& member : value->as_object()) {
    json::Object single;
    single.set(member.key, member.value);
    json::Value raw(std::move(single));
    TRY(import_record(c, key, index, raw, counter,
                      [&]() -> Result<bool> { return body(member.key, member.value, index); }));
    ++index;
  }
  return {};
}

Result<void> import_intakes(db::Connection& c, std::int64_t& counter) {
  return import_object_family(c, "phoneShop_intake_records", counter,
                              [&](const std::string& key, const json::Value& r, std::int64_t i) -> Result<bool> {
    auto phone = json_get_i64_lenient(r, "phone_register_id");
    if (!phone) phone = parse_strict_i64(key);
    if (!phone) return refuse("phone_register_id is required");
    if (TRY(row_exists(c, "SELECT 1 FROM phone_shop_intakes WHERE phone_register_id=?1", db::Param(*phone))))
      return false;
    auto grade = json_get_optional_text(r, "cosmetic_grade");
    if (grade && *grade != "A" && *grade != "B" && *grade != "C" && *grade != "D")
      return refuse("cosmetic_grade must be A|B|C|D");
    auto updated = json_get_optional_text(r, "updated_at");
    auto created = json_get_optional_text(r, "created_at");
    std::string now = (updated || created) ? std::string() : utc_now_rfc3339();
    std::string updated_at = updated ? *updated : created ? *created : now;
    std::string created_at = created ? *created : updated ? *updated : now;
    TRY(db::conn_execute(
        c,
        "INSERT INTO phone_shop_intakes (id,phone_register_id,cosmetic_grade,cosmetic_notes,accessories_json,"
        "intake_photos_json, created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?9,?10)",
        {legacy_record_id("psi", r, i), *phone, grade, json_get_trimmed_str(r, "cosmetic_notes"),
         json_text_or(r, "accessories", "{}"), json_text_or(r, "intake_photos", "[]"), created_at, updated_at,
         kActorId, kActorName}));
    return true;
  });
}

Result<void> import_repair_extras(db::Connection& c, std::int64_t& counter) {
  return import_object_family(c, "phoneShop_repair_extras", counter,
                              [&](const std::string& key, const json::Value& r, std::int64_t i) -> Result<bool> {
    std::string order = json_get_trimmed_str(r, "service_order_id");
    if (order.empty()) order = std::string(trim_unicode(key));
    if (order.empty()) return refuse("service_order_id is required");
    if (TRY(row_exists(c, "SELECT 1 FROM phone_shop_repair_extras WHERE service_order_id=?1", db::Param(order))))
      return false;
    double commission = clamp_percent(json_get_f64_or_zero(r, "commission_pct"));
    auto tier = json_get_optional_text(r, "quality_tier");
    if (tier && *tier != "oem" && *tier != "aftermarket_premium" && *tier != "aftermarket_economy" &&
        *tier != "used_pull")
      return refuse("invalid quality_tier");
    std::string stamp = json_get_optional_text(r, "updated_at").value_or(utc_now_rfc3339());
    TRY(db::conn_execute(
        c,
        "INSERT INTO phone_shop_repair_extras (id,service_order_id,diagnostics_json,pre_photos_json,"
        "post_photos_json,item_photo_ref, pickup_signature_ref,pickup_signed_at,variance_signature_ref,"
        "variance_signed_at, technician_id,commission_pct,spare_parts_json,parts_deducted_at,insurance_json, "
        "quality_tier,warranty_labor_days,warranty_parts_days,appointment_json,supplier_rma_json, "
        "backup_checklist_json,qc_checklist_json, created_at,updated_at,created_by_id,created_by_name,"
        "updated_by_id,updated_by_name) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,"
        "?19,?20,?21,?22,?23,?23,?24,?25,?24,?25)",
        {legacy_record_id("psr", r, i), order, json_text_or(r, "diagnostics", "[]"),
         json_text_or(r, "pre_photos", "[]"), json_text_or(r, "post_photos", "[]"),
         json_get_optional_text(r, "item_photo"), json_get_optional_text(r, "pickup_signature"),
         json_get_optional_text(r, "pickup_signed_at"), json_get_optional_text(r, "variance_signature"),
         json_get_optional_text(r, "variance_signed_at"), json_get_optional_text(r, "technician_id"), commission,
         json_text_or(r, "spare_parts", "[]"), json_get_optional_text(r, "parts_deducted_at"),
         json_text_or(r, "insurance", "null"), tier, json_get_i64_lenient(r, "warranty_labor_days"),
         json_get_i64_lenient(r, "warranty_parts_days"), json_text_or(r, "appointment", "null"),
         json_text_or(r, "supplier_rma", "null"), json_text_or(r, "backup_checklist", "null"),
         json_text_or(r, "qc_checklist", "null"), stamp, kActorId, kActorName}));
    return true;
  });
}

Result<void> import_multi_store_stock(db::Connection& c, std::int64_t& counter) {
  return import_object_family(c, "phoneShop_multi_store_stock", counter,
                              [&](const std::string& key, const json::Value& entries, std::int64_t i) -> Result<bool> {
    std::string barcode(trim_unicode(key));
    if (barcode.empty()) return refuse("barcode is required");
    if (TRY(row_exists(c, "SELECT 1 FROM phone_shop_multi_store_stock WHERE barcode=?1", db::Param(barcode))))
      return false;
    if (!entries.is_array()) return refuse("multi-store stock entries must be an array");
    json::Object keyed;
    keyed.set(barcode, entries);
    TRY(db::conn_execute(c,
                         "INSERT INTO phone_shop_multi_store_stock (id,barcode,entries_json,created_at,updated_at, "
                         "created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
                         "(?1,?2,?3,?4,?4,?5,?6,?5,?6)",
                         {legacy_record_id("pss", json::Value(std::move(keyed)), i), barcode, compact_json(entries),
                          utc_now_rfc3339(), kActorId, kActorName}));
    return true;
  });
}

}  // namespace

Result<void> quarantine_phone_shop_record(db::Connection& connection, std::string_view source_key,
                                          std::optional<std::int64_t> source_index, std::string_view raw_json,
                                          std::string_view error) {
  TRY(db::conn_execute(
      connection,
      "INSERT INTO phone_shop_migration_quarantine (id,migration_id,source_key,source_index,raw_json,error,"
      "created_at,updated_at, created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?7,'migration','System Migration','migration','System Migration') "
      "ON CONFLICT(migration_id,source_key,source_index) DO UPDATE SET raw_json=excluded.raw_json,"
      "error=excluded.error,updated_at=excluded.updated_at,version=version+1",
      {new_prefixed_hex_id("psq"), kPhoneShopMigrationId, source_key, source_index, raw_json, error,
       utc_now_rfc3339()}));
  return {};
}

Result<void> quarantine_phone_shop_value(db::Connection& connection, std::string_view source_key,
                                         std::optional<std::int64_t> source_index, const json::Value& value,
                                         std::string_view error) {
  return quarantine_phone_shop_record(connection, source_key, source_index, compact_json(value), error);
}

Result<void> import_legacy_phone_shop_records(db::Connection& c, PhoneShopImportCounts& n) {
  TRY(import_intakes(c, n.intakes));
  TRY(import_repair_extras(c, n.repairs));
  TRY(import_array_family(c, "phoneShop_technicians", "phone_shop_technicians", "pst", n.technicians,
                          insert_technician));
  TRY(import_array_family(c, "phoneShop_parts_bom_presets", "phone_shop_parts_bom_presets", "psb", n.bom,
                          insert_bom_preset));
  TRY(import_array_family(c, "phoneShop_loaners", "phone_shop_loaners", "psl", n.loaners, insert_loaner));
  TRY(import_array_family(c, "phoneShop_supplier_rma_records", "phone_shop_supplier_rma_records", "psrma", n.rma,
                          insert_supplier_rma));
  TRY(import_array_family(c, "phoneShop_appointments", "phone_shop_appointments", "psa", n.appointments,
                          insert_appointment));
  TRY(import_multi_store_stock(c, n.stock));
  TRY(import_array_family(c, "phone_contracts", "phone_shop_contracts", "psc", n.contracts, insert_contract));
  return {};
}

}  // namespace pos::phone
