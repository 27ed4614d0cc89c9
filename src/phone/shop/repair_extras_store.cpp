#include "phone/shop/repair_extras_store.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {
namespace {

bool is_quality_tier(std::string_view tier) {
  return tier == "oem" || tier == "used_pull" || tier == "aftermarket_premium" || tier == "aftermarket_economy";
}

// The twenty data columns in table order, diagnostics_json to qc_checklist_json.
constexpr std::array<std::string_view, 20> kDataColumns = {
    "diagnostics_json",      "pre_photos_json",      "post_photos_json",  "item_photo_ref",
    "pickup_signature_ref",  "pickup_signed_at",     "variance_signature_ref", "variance_signed_at",
    "technician_id",         "commission_pct",       "spare_parts_json",  "parts_deducted_at",
    "insurance_json",        "quality_tier",         "warranty_labor_days", "warranty_parts_days",
    "appointment_json",      "supplier_rma_json",    "backup_checklist_json", "qc_checklist_json",
};

// The values of the twenty data columns, read from the record's members of
// the same names (without "_json" / "_ref").
std::vector<db::SqlValue> data_values(const json::Value& record, double commission,
                                      const std::optional<std::string>& quality_tier) {
  auto optional_text = [&](std::string_view key) -> db::SqlValue {
    if (auto text = json_get_optional_text(record, key)) return *text;
    return db::SqlNull{};
  };
  auto optional_int = [&](std::string_view key) -> db::SqlValue {
    if (auto value = json_get_i64_lenient(record, key)) return *value;
    return db::SqlNull{};
  };
  return {
      json_array_text_or_empty(record.get("diagnostics")),
      json_array_text_or_empty(record.get("pre_photos")),
      json_array_text_or_empty(record.get("post_photos")),
      optional_text("item_photo"),
      optional_text("pickup_signature"),
      optional_text("pickup_signed_at"),
      optional_text("variance_signature"),
      optional_text("variance_signed_at"),
      optional_text("technician_id"),
      commission,
      json_array_text_or_empty(record.get("spare_parts")),
      optional_text("parts_deducted_at"),
      json_text_or_null(record.get("insurance")),
      quality_tier ? db::SqlValue(*quality_tier) : db::SqlValue(db::SqlNull{}),
      optional_int("warranty_labor_days"),
      optional_int("warranty_parts_days"),
      json_text_or_null(record.get("appointment")),
      json_text_or_null(record.get("supplier_rma")),
      json_text_or_null(record.get("backup_checklist")),
      json_text_or_null(record.get("qc_checklist")),
  };
}

std::string insert_sql() {
  std::string columns = "id, service_order_id";
  std::string values = "?1, ?2";
  for (std::size_t i = 0; i < kDataColumns.size(); ++i) {
    columns += fmt::format(", {}", kDataColumns[i]);
    values += fmt::format(", ?{}", i + 3);
  }
  return fmt::format(
      "INSERT INTO phone_shop_repair_extras ({}, created_at, updated_at, created_by_id, created_by_name, "
      "updated_by_id, updated_by_name) VALUES ({}, ?23, ?23, ?24, ?25, ?24, ?25)",
      columns, values);
}

std::string update_sql() {
  std::string sets;
  for (std::size_t i = 0; i < kDataColumns.size(); ++i) sets += fmt::format("{}=?{}, ", kDataColumns[i], i + 1);
  return fmt::format(
      "UPDATE phone_shop_repair_extras SET {}version=version+1, updated_at=?21, updated_by_id=?22, "
      "updated_by_name=?23 WHERE service_order_id=?24 AND version=?25",
      sets);
}

// Built once from the fixed column list above, never from input.
const std::string kInsertSql = insert_sql();
const std::string kUpdateSql = update_sql();

}  // namespace

Result<json::Value> db_phone_shop_repair_extras_get(db::Database& db, std::string_view service_order_id) {
  auto guard = TRY(db.conn());
  auto record = TRY(load_phone_shop_repair_extras(*guard, trim_unicode(service_order_id)));
  return record ? std::move(*record) : json::Value();
}

Result<json::Value> db_phone_shop_repair_extras_upsert(db::Database& db, const ShopUser& actor,
                                                       const ShopClock& clock, const json::Value& record,
                                                       std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const json::Value* order_member = record.get("service_order_id");
  const std::string order_text(order_member && order_member->is_string() ? trim_unicode(order_member->as_string())
                                                                         : std::string_view());
  if (order_text.empty()) return refuse("service_order_id is required");
  const double commission = json_get_f64_or_zero(record, "commission_pct");
  if (!std::isfinite(commission) || commission < 0.0 || commission > 100.0)
    return refuse("commission_pct must be between 0 and 100");
  const auto quality_tier = json_get_optional_text(record, "quality_tier");
  if (quality_tier && !is_quality_tier(*quality_tier)) return refuse("invalid quality_tier");

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto order_id = parse_strict_i64(order_text);
    if (!order_id) return refuse("service_order_id must be a numeric service order id");
    if (!TRY(exists_service_order(connection, *order_id)))
      return refuse(fmt::format(
          "service_order_id '{}' does not exist — repair extras require a live service order", order_text));
    // "+042" and "42" name the same order, whose key is "42".
    const std::string key = std::to_string(*order_id);
    const auto stored = TRY(select_phone_shop_repair_extras_id_version(connection, key));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    const auto values = data_values(record, commission, quality_tier);
    std::vector<db::SqlValue> params;
    if (!stored) {
      if (expected_version && *expected_version != 0) return refuse("repair extras not found for expected_version");
      params.push_back(new_phone_shop_id("psr"));
      params.push_back(key);
      params.insert(params.end(), values.begin(), values.end());
      params.insert(params.end(), {at, who.id, who.name});
      TRY(db::conn_execute_boxed_params(connection, kInsertSql, params));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating repair extras");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      params.assign(values.begin(), values.end());
      params.insert(params.end(), {at, who.id, who.name, key, *expected_version});
      const auto changed = TRY(db::conn_execute_boxed_params(connection, kUpdateSql, params));
      if (changed != 1) return refuse("repair extras update failed");
    }
    // The read-back also refuses what was written but cannot be read, such
    // as a "diagnostics" that is not an array; the write is then undone.
    auto stored_record = TRY(load_phone_shop_repair_extras(connection, key));
    if (!stored_record) return refuse("repair extras disappeared");
    const auto* id = stored_record->get("id");
    TRY(audit_phone_shop_change(connection, now, "phone_shop_repair_extras_upsert", who.name,
                                "phone_shop_repair_extras", id && id->is_string() ? id->as_string() : key, record,
                                *stored_record));
    return std::move(*stored_record);
  });
}

Result<json::Value> db_phone_shop_repair_extras_list_page(db::Database& db, const PageRequest& page) {
  TRY(check_page_cursor(page));
  const std::int64_t limit = clamp_page_limit(page.limit);
  auto guard = TRY(db.conn());
  const db::Param params[] = {page.before_updated_at, page.before_id, limit + 1};
  return keyed_record_page<std::string>(
      *guard,
      std::string("SELECT service_order_id FROM phone_shop_repair_extras WHERE ") + std::string(kCursorCondition) +
          " ORDER BY updated_at DESC, id DESC LIMIT ?3",
      params, limit,
      [](db::Connection& c, const std::string& key) { return load_phone_shop_repair_extras(c, key); },
      "repair extras row missing");
}

}  // namespace pos::phone
