#include "electronics/electronics_item_update.hpp"

#include "db/statement.hpp"
#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_register_store_rules.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

using phone::json_get_f64_lenient;
using phone::json_get_i64_lenient;
using phone::json_get_optional_text;

// The stored values a patch merges with.
struct Stored {
  std::int64_t version = 0;
  std::string serial_number, imei, imei2, mac_address, brand, model, product_barcode, lifecycle_status;
  std::optional<std::int64_t> purchase_price_cents, selling_price_cents;
};

Result<Stored> read_stored(const db::Row& row) {
  Stored s;
  s.version = TRY(row.get_int64(0));
  s.serial_number = TRY(row.get_text(1));
  s.imei = TRY(row.get_text(2));
  s.imei2 = TRY(row.get_text(3));
  s.mac_address = TRY(row.get_text(4));
  s.brand = TRY(row.get_text(5));
  s.model = TRY(row.get_text(6));
  s.product_barcode = TRY(row.get_text(7));
  s.lifecycle_status = TRY(row.get_text(8));
  s.purchase_price_cents = TRY(row.get_optional_int64(9));
  s.selling_price_cents = TRY(row.get_optional_int64(10));
  return s;
}

bool has_null(const json::Value& patch, std::string_view key) {
  const json::Value* member = patch.get(key);
  return member != nullptr && member->is_null();
}

// Text rule: a value replaces the stored text; nothing keeps it.
std::string merged(const json::Value& patch, std::string_view key, const std::string& stored) {
  return json_get_optional_text(patch, key).value_or(stored);
}

// Price rule: absent keeps the stored cents; a number (or a decimal text)
// gives its cents; anything else, null included, clears the price.
std::optional<std::int64_t> merged_price(const json::Value& patch, std::string_view key,
                                         std::optional<std::int64_t> stored) {
  if (patch.get(key) == nullptr) return stored;
  return cents_of(json_get_f64_lenient(patch, key));
}

// The link and date columns a patch may clear with an explicit null: fixed
// statements of our code, never input.
struct Clearable {
  std::string_view key;
  const char* clear_sql;
  const char* set_sql;  // links only: the integer a patch gives
};
constexpr Clearable kLinks[] = {
    {"customer_id", "UPDATE electronics_register SET customer_id=NULL WHERE id=?1",
     "UPDATE electronics_register SET customer_id=?1 WHERE id=?2"},
    {"supplier_id", "UPDATE electronics_register SET supplier_id=NULL WHERE id=?1",
     "UPDATE electronics_register SET supplier_id=?1 WHERE id=?2"},
};
constexpr Clearable kDates[] = {
    {"listed_at", "UPDATE electronics_register SET listed_at=NULL WHERE id=?1", nullptr},
    {"sold_at", "UPDATE electronics_register SET sold_at=NULL WHERE id=?1", nullptr},
    {"returned_at", "UPDATE electronics_register SET returned_at=NULL WHERE id=?1", nullptr},
};

}  // namespace

Result<ElectronicsChange> apply_electronics_update(db::Connection& c, const ElectronicsActor& actor, std::int64_t id,
                                                   const json::Value& patch, std::int64_t expected_version,
                                                   const std::optional<DeletionMarks>& deletion) {
  auto stored = TRY(db::query_optional_row(
      c,
      "SELECT version, serial_number, imei, imei2, mac_address, brand, model, product_barcode, lifecycle_status, "
      "purchase_price_cents, selling_price_cents FROM electronics_register WHERE id=?1",
      {id}, read_stored));
  if (!stored) return std::unexpected(electronics_not_found_error(id));
  if (stored->version != expected_version) return std::unexpected(version_conflict_error(expected_version, stored->version));
  auto before = TRY(fetch_electronics_record(c, id));
  json::Value snapshot = before ? electronics_record_value(*before) : json::Value();

  const auto device_type = json_get_optional_text(patch, "device_type");
  if (device_type) TRY(refuse_phone_device_type(*device_type));
  const std::string serial = merged(patch, "serial_number", stored->serial_number);
  const std::string imei = merged(patch, "imei", stored->imei);
  const std::string imei2 = merged(patch, "imei2", stored->imei2);
  const std::string mac = merged(patch, "mac_address", stored->mac_address);
  const std::string brand = merged(patch, "brand", stored->brand);
  const std::string model = merged(patch, "model", stored->model);
  const std::string barcode = merged(patch, "product_barcode", stored->product_barcode);
  const std::string lifecycle = merged(patch, "lifecycle_status", stored->lifecycle_status);
  if (phone::trim_unicode(brand).empty() || phone::trim_unicode(model).empty())
    return phone::refuse("brand and model are required");
  TRY(require_electronics_identity(serial, imei, mac));
  const IdentityKeys keys = identity_keys_of(serial, imei, imei2, mac);
  TRY(ensure_no_active_duplicates(c, keys, id));
  const auto purchase = merged_price(patch, "purchase_price", stored->purchase_price_cents);
  const auto selling = merged_price(patch, "selling_price", stored->selling_price_cents);
  const std::string now = phone::utc_now_rfc3339();

  const auto changed = TRY(db::conn_execute(
      c,
      "UPDATE electronics_register SET device_type=COALESCE(?1, device_type), brand=?2, model=?3, "
      "serial_number=?4, imei=?5, imei2=?6, mac_address=?7, condition=COALESCE(?8, condition), "
      "lifecycle_status=?9, supplier_name=COALESCE(?10, supplier_name), seller_name=COALESCE(?11, seller_name), "
      "seller_phone=COALESCE(?12, seller_phone), seller_cin=COALESCE(?13, seller_cin), purchase_price_cents=?14, "
      "selling_price_cents=?15, warranty_months=COALESCE(?16, warranty_months), product_barcode=?17, "
      "notes=COALESCE(?18, notes), listed_at=COALESCE(?19, listed_at), sold_at=COALESCE(?20, sold_at), "
      "returned_at=COALESCE(?21, returned_at), serial_norm=?22, imei_norm=?23, imei2_norm=?24, mac_norm=?25, "
      "version=version+1, updated_at=?26, updated_by_id=?27, updated_by_name=?28 WHERE id=?29 AND version=?30",
      {device_type, brand, model, serial, imei, imei2, mac, json_get_optional_text(patch, "condition"), lifecycle,
       json_get_optional_text(patch, "supplier_name"), json_get_optional_text(patch, "seller_name"),
       json_get_optional_text(patch, "seller_phone"), json_get_optional_text(patch, "seller_cin"), purchase,
       selling, json_get_i64_lenient(patch, "warranty_months"), barcode, json_get_optional_text(patch, "notes"),
       json_get_optional_text(patch, "listed_at"), json_get_optional_text(patch, "sold_at"),
       json_get_optional_text(patch, "returned_at"), keys.serial_norm, keys.imei_norm, keys.imei2_norm,
       keys.mac_norm, now, actor.id, actor.name, id, expected_version}));
  if (changed != 1) return phone::refuse("electronics update failed (version race)");

  for (const auto& link : kLinks) {
    if (has_null(patch, link.key)) {
      TRY(db::conn_execute(c, link.clear_sql, {id}));
    } else if (patch.get(link.key) != nullptr) {
      if (auto value = json_get_i64_lenient(patch, link.key)) TRY(db::conn_execute(c, link.set_sql, {*value, id}));
    }
  }
  for (const auto& date : kDates) {
    if (has_null(patch, date.key)) TRY(db::conn_execute(c, date.clear_sql, {id}));
  }
  if (deletion) {
    TRY(db::conn_execute(c,
                         "UPDATE electronics_register SET deleted_at=?1, deleted_by=?2, deleted_reason=?3 WHERE id=?4",
                         {deletion->deleted_at, deletion->deleted_by, deletion->deleted_reason, id}));
  }

  // The product the item leaves loses its stock unless another item on hand
  // still carries it; the product it is under follows its state.
  if (barcode != stored->product_barcode || deletion) TRY(release_electronics_product_stock(c, stored->product_barcode, id));
  if (lifecycle != stored->lifecycle_status || barcode != stored->product_barcode)
    TRY(sync_electronics_product_stock(c, barcode, lifecycle));

  auto after = TRY(fetch_electronics_record(c, id));
  if (!after) return phone::refuse("updated row missing");
  json::Value record = electronics_record_value(*after);
  return ElectronicsChange{
      ElectronicsAuditEntry{id, "update", json_get_optional_text(patch, "reason"), patch, record, std::move(snapshot)},
      record,
  };
}

Result<json::Value> db_electronics_register_update(db::Database& database, std::int64_t id, const json::Value& patch,
                                                   std::int64_t expected_version, std::int64_t user_id,
                                                   std::string_view user_name) {
  return run_electronics_change(database, user_id, user_name, std::nullopt,
                                [&](db::Connection& c, const ElectronicsActor& actor) {
                                  return apply_electronics_update(c, actor, id, patch, expected_version, std::nullopt);
                                });
}

}  // namespace pos::electronics
