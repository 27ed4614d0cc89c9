#include "phone/shop/phone_shop_records.hpp"

#include <array>

#include "phone/shop/phone_shop_record_reader.hpp"

namespace pos::phone {
namespace {

using K = ColumnKind;

#define POS_CHANGE_MEMBERS                                                                                     \
  RecordColumn{"version", K::Integer}, RecordColumn{"created_at", K::Text}, RecordColumn{"updated_at", K::Text}, \
      RecordColumn{"created_by_id", K::Text}, RecordColumn{"created_by_name", K::Text},                          \
      RecordColumn{"updated_by_id", K::Text}, RecordColumn{"updated_by_name", K::Text}

constexpr std::array kRepairExtrasColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"service_order_id", K::Text},
    RecordColumn{"diagnostics_json", K::JsonArray},
    RecordColumn{"pre_photos_json", K::JsonArray},
    RecordColumn{"post_photos_json", K::JsonArray},
    RecordColumn{"item_photo_ref", K::OptionalText},
    RecordColumn{"pickup_signature_ref", K::OptionalText},
    RecordColumn{"pickup_signed_at", K::OptionalText},
    RecordColumn{"variance_signature_ref", K::OptionalText},
    RecordColumn{"variance_signed_at", K::OptionalText},
    RecordColumn{"technician_id", K::OptionalText},
    RecordColumn{"commission_pct", K::Real},
    RecordColumn{"spare_parts_json", K::JsonArray},
    RecordColumn{"parts_deducted_at", K::OptionalText},
    RecordColumn{"insurance_json", K::OptionalJson},
    RecordColumn{"quality_tier", K::OptionalText},
    RecordColumn{"warranty_labor_days", K::OptionalInteger},
    RecordColumn{"warranty_parts_days", K::OptionalInteger},
    RecordColumn{"appointment_json", K::OptionalJson},
    RecordColumn{"supplier_rma_json", K::OptionalJson},
    RecordColumn{"backup_checklist_json", K::OptionalJson},
    RecordColumn{"qc_checklist_json", K::OptionalJson},
    POS_CHANGE_MEMBERS,
};

constexpr std::array kContractColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"phone_register_id", K::Integer},
    RecordColumn{"language", K::Text},
    RecordColumn{"contract_html", K::Text},
    RecordColumn{"seller_signature_ref", K::OptionalText},
    RecordColumn{"shop_signature_ref", K::OptionalText},
    RecordColumn{"cin_front_photo_ref", K::OptionalText},
    RecordColumn{"cin_back_photo_ref", K::OptionalText},
    RecordColumn{"device_photo_ref", K::OptionalText},
    RecordColumn{"imei_verified_at", K::OptionalText},
    RecordColumn{"signed_at", K::Text},
    RecordColumn{"contract_version", K::Integer},
    POS_CHANGE_MEMBERS,
    RecordColumn{"voided_at", K::OptionalText},
    RecordColumn{"void_reason", K::OptionalText},
    RecordColumn{"voided_by_id", K::OptionalText},
    RecordColumn{"voided_by_name", K::OptionalText},
    RecordColumn{"archived_at", K::OptionalText},
    RecordColumn{"archive_reason", K::OptionalText},
    RecordColumn{"archived_by_id", K::OptionalText},
    RecordColumn{"archived_by_name", K::OptionalText},
};

constexpr std::array kIntakeColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"phone_register_id", K::Integer},
    RecordColumn{"cosmetic_grade", K::OptionalText},
    RecordColumn{"cosmetic_notes", K::Text},
    RecordColumn{"accessories_json", K::JsonValue},
    RecordColumn{"intake_photos_json", K::JsonArray},
    POS_CHANGE_MEMBERS,
};
// The two JSON columns are converted before the others, accessories first.
constexpr std::array kIntakeFirst = {4, 5};

constexpr std::array kLoanerColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"device_label", K::Text},
    RecordColumn{"imei", K::Text},
    RecordColumn{"in_use", K::Flag},
    RecordColumn{"borrower_name", K::OptionalText},
    RecordColumn{"borrower_phone", K::OptionalText},
    RecordColumn{"service_order_id", K::OptionalText},
    RecordColumn{"borrowed_at", K::OptionalText},
    RecordColumn{"expected_return", K::OptionalText},
    RecordColumn{"returned_at", K::OptionalText},
    RecordColumn{"late_fee_per_day", K::Real},
    RecordColumn{"notes", K::Text},
    POS_CHANGE_MEMBERS,
    RecordColumn{"deposit_cents", K::Integer},
    RecordColumn{"deposit_status", K::Text},
};

constexpr std::array kTechnicianColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"name", K::Text},
    RecordColumn{"default_commission_pct", K::Real},
    RecordColumn{"active", K::Flag},
    POS_CHANGE_MEMBERS,
};

constexpr std::array kBomColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"brand", K::Text},
    RecordColumn{"model", K::Text},
    RecordColumn{"parts_json", K::JsonArray},
    POS_CHANGE_MEMBERS,
};

constexpr std::array kStockColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"barcode", K::Text},
    RecordColumn{"entries_json", K::JsonArray},
    POS_CHANGE_MEMBERS,
};

constexpr std::array kAppointmentColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"customer_id", K::OptionalInteger},
    RecordColumn{"customer_name", K::Text},
    RecordColumn{"customer_phone", K::Text},
    RecordColumn{"device_label", K::Text},
    RecordColumn{"scheduled_at", K::Text},
    RecordColumn{"type", K::Text},
    RecordColumn{"notes", K::Text},
    RecordColumn{"status", K::Text},
    POS_CHANGE_MEMBERS,
    RecordColumn{"status_reason", K::OptionalText},
};

constexpr std::array kRmaColumns = {
    RecordColumn{"id", K::Text},
    RecordColumn{"supplier_name", K::Text},
    RecordColumn{"item_imei_or_sku", K::Text},
    RecordColumn{"item_name", K::Text},
    RecordColumn{"rma_number", K::Text},
    RecordColumn{"reason", K::Text},
    RecordColumn{"ship_date", K::OptionalText},
    RecordColumn{"expected_credit_cents", K::Integer},
    RecordColumn{"status", K::Text},
    RecordColumn{"notes", K::Text},
    POS_CHANGE_MEMBERS,
};

#undef POS_CHANGE_MEMBERS

constexpr const char* kChange = "version,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name";

// The loader statements go through the connection's statement cache: a page
// loads up to 200 records, and preparing a wide select costs more than
// running it.
template <class Key, class Reader>
MaybeRecord load_one(db::Connection& connection, std::string_view sql, const Key& key, Reader&& reader) {
  return db::query_optional_row(connection, sql, {db::Param(key)}, std::forward<Reader>(reader));
}

const std::string kRepairExtrasSql = std::string(
    "SELECT id,service_order_id,diagnostics_json,pre_photos_json,post_photos_json,item_photo_ref,"
    "pickup_signature_ref,pickup_signed_at,variance_signature_ref,variance_signed_at,technician_id,commission_pct,"
    "spare_parts_json,parts_deducted_at,insurance_json,quality_tier,warranty_labor_days,warranty_parts_days,"
    "appointment_json,supplier_rma_json,backup_checklist_json,qc_checklist_json,") + kChange +
    " FROM phone_shop_repair_extras WHERE service_order_id=?1";
const std::string kContractSelect = std::string(
    "SELECT id,phone_register_id,language,contract_html,seller_signature_ref,shop_signature_ref,cin_front_photo_ref,"
    "cin_back_photo_ref,device_photo_ref,imei_verified_at,signed_at,contract_version,") + kChange +
    ",voided_at,void_reason,voided_by_id,voided_by_name,archived_at,archive_reason,archived_by_id,archived_by_name "
    "FROM phone_shop_contracts";
const std::string kContractSql = kContractSelect + " WHERE id=?1";
const std::string kIntakeSql = std::string(
    "SELECT id,phone_register_id,cosmetic_grade,cosmetic_notes,accessories_json,intake_photos_json,") + kChange +
    " FROM phone_shop_intakes WHERE phone_register_id=?1";
const std::string kLoanerSql = std::string(
    "SELECT id,device_label,imei,in_use,borrower_name,borrower_phone,service_order_id,borrowed_at,expected_return,"
    "returned_at,late_fee_per_day,notes,") + kChange +
    ",COALESCE(deposit_cents,0), COALESCE(deposit_status,'none') FROM phone_shop_loaners WHERE id=?1";
const std::string kTechnicianSql = std::string("SELECT id,name,default_commission_pct,active,") + kChange +
                                   " FROM phone_shop_technicians WHERE id=?1";
const std::string kBomSql = std::string("SELECT id,brand,model,parts_json,") + kChange +
                            " FROM phone_shop_parts_bom_presets WHERE id=?1";
const std::string kStockSql = std::string("SELECT id,barcode,entries_json,") + kChange +
                              " FROM phone_shop_multi_store_stock WHERE barcode=?1";
const std::string kAppointmentSql = std::string(
    "SELECT id,customer_id,customer_name,customer_phone,device_label,scheduled_at,type,notes,status,") + kChange +
    ",status_reason FROM phone_shop_appointments WHERE id=?1";
const std::string kRmaSql = std::string(
    "SELECT id,supplier_name,item_imei_or_sku,item_name,rma_number,reason,ship_date,expected_credit_cents,status,"
    "notes,") + kChange + " FROM phone_shop_supplier_rma_records WHERE id=?1";

// Each family's layout, worked out at first use.
template <const auto& Columns>
const RecordLayout& layout() {
  static const RecordLayout kLayout(Columns);
  return kLayout;
}

const RecordLayout& intake_layout() {
  static const RecordLayout kLayout(kIntakeColumns, kIntakeFirst);
  return kLayout;
}

}  // namespace

std::string_view phone_shop_contract_select() { return kContractSelect; }

Result<json::Value> phone_shop_repair_extras_from_row(const db::Row& row) {
  return layout<kRepairExtrasColumns>().read(row);
}
Result<json::Value> phone_shop_contract_from_row(const db::Row& row) { return layout<kContractColumns>().read(row); }
Result<json::Value> query_phone_shop_appointment_row(const db::Row& row) {
  return layout<kAppointmentColumns>().read(row);
}
Result<json::Value> query_phone_shop_supplier_rma_row(const db::Row& row) { return layout<kRmaColumns>().read(row); }

MaybeRecord load_phone_shop_repair_extras(db::Connection& connection, std::string_view service_order_id) {
  return load_one(connection, kRepairExtrasSql, service_order_id, phone_shop_repair_extras_from_row);
}
MaybeRecord load_phone_shop_contract(db::Connection& connection, std::string_view contract_id) {
  return load_one(connection, kContractSql, contract_id, phone_shop_contract_from_row);
}
MaybeRecord load_phone_shop_intake(db::Connection& connection, std::int64_t phone_register_id) {
  return load_one(connection, kIntakeSql, phone_register_id,
                  [](const db::Row& row) { return intake_layout().read(row); });
}
MaybeRecord load_phone_shop_loaner(db::Connection& connection, std::string_view loaner_id) {
  return load_one(connection, kLoanerSql, loaner_id,
                  [](const db::Row& row) { return layout<kLoanerColumns>().read(row); });
}
MaybeRecord load_phone_shop_technician(db::Connection& connection, std::string_view technician_id) {
  return load_one(connection, kTechnicianSql, technician_id,
                  [](const db::Row& row) { return layout<kTechnicianColumns>().read(row); });
}
MaybeRecord load_phone_shop_parts_bom_preset(db::Connection& connection, std::string_view preset_id) {
  return load_one(connection, kBomSql, preset_id, [](const db::Row& row) { return layout<kBomColumns>().read(row); });
}
MaybeRecord load_phone_shop_multi_store_stock(db::Connection& connection, std::string_view barcode) {
  return load_one(connection, kStockSql, barcode,
                  [](const db::Row& row) { return layout<kStockColumns>().read(row); });
}
MaybeRecord load_phone_shop_appointment(db::Connection& connection, std::string_view appointment_id) {
  return load_one(connection, kAppointmentSql, appointment_id, query_phone_shop_appointment_row);
}
MaybeRecord load_phone_shop_supplier_rma(db::Connection& connection, std::string_view rma_id) {
  return load_one(connection, kRmaSql, rma_id, query_phone_shop_supplier_rma_row);
}

}  // namespace pos::phone
