#include "electronics/electronics_item_create.hpp"

#include <chrono>

#include <fmt/format.h>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "electronics/electronics_item_row.hpp"
#include "electronics/electronics_register_store.hpp"
#include "electronics/electronics_register_store_rules.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

using phone::json_get_f64_lenient;
using phone::json_get_i64_lenient;
using phone::json_get_optional_text;
using phone::json_get_trimmed_str;

std::string text_or(const json::Value& device, std::string_view key, std::string_view fallback) {
  std::string text = json_get_trimmed_str(device, key);
  return text.empty() ? std::string(fallback) : text;
}

// The catalogue product registered with the item.
struct NewProduct {
  std::string barcode;
  std::string name;
  double price = 0.0;
  std::optional<double> cost;
  std::string category;
  std::int64_t stock = 1;
};

NewProduct product_for(const json::Value& product, const json::Value& device, const std::string& brand,
                       const std::string& model, const std::string& lifecycle, const std::string& item_barcode) {
  NewProduct p;
  p.name = json_get_optional_text(product, "name").value_or(brand + " " + model);
  p.category = text_or(product, "category", "Electronics");
  auto price = json_get_f64_lenient(product, "price");
  if (!price) price = json_get_f64_lenient(device, "selling_price");
  if (!price) price = json_get_f64_lenient(device, "purchase_price");
  p.price = price.value_or(0.0);
  p.cost = json_get_f64_lenient(product, "cost_price");
  if (!p.cost) p.cost = json_get_f64_lenient(device, "purchase_price");
  p.stock = (lifecycle == "sold" || lifecycle == "lost") ? 0 : 1;
  p.barcode = json_get_optional_text(product, "barcode").value_or(item_barcode);
  return p;
}

Result<void> insert_product(db::Connection& c, const NewProduct& p) {
  TRY(db::conn_execute(c,
                       "INSERT INTO products (barcode, name, price, price_cents, cost_price, cost_price_cents, "
                       "stock_quantity, category, min_stock, requires_serial) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 1)",
                       {p.barcode, p.name, p.price, db::amount_to_cents(p.price), p.cost, cents_of(p.cost), p.stock,
                        p.category}));
  return {};
}

bool wants_product(const std::optional<json::Value>& product) {
  if (!product) return false;
  const json::Value* create = product->get("create");
  return !(create && create->is_bool() && !create->as_bool());
}

Result<ElectronicsChange> register_item(db::Connection& c, const ElectronicsActor& actor, const json::Value& device,
                                        const std::optional<json::Value>& product, const json::Value& request) {
  const std::string device_type = text_or(device, "device_type", "other");
  TRY(refuse_phone_device_type(device_type));
  const std::string brand = json_get_trimmed_str(device, "brand");
  const std::string model = json_get_trimmed_str(device, "model");
  if (brand.empty() || model.empty()) return phone::refuse("brand and model are required");
  const std::string serial = json_get_trimmed_str(device, "serial_number");
  const std::string imei = json_get_trimmed_str(device, "imei");
  const std::string imei2 = json_get_trimmed_str(device, "imei2");
  const std::string mac = json_get_trimmed_str(device, "mac_address");
  TRY(require_electronics_identity(serial, imei, mac));
  const IdentityKeys keys = identity_keys_of(serial, imei, imei2, mac);
  TRY(ensure_no_active_duplicates(c, keys, std::nullopt));

  const std::string lifecycle = text_or(device, "lifecycle_status", "in_stock");
  const std::string condition = text_or(device, "condition", "used");
  const auto purchase_cents = cents_of(json_get_f64_lenient(device, "purchase_price"));
  const auto selling_cents = cents_of(json_get_f64_lenient(device, "selling_price"));
  std::string barcode = json_get_trimmed_str(device, "product_barcode");
  if (barcode.empty()) barcode = generated_electronics_barcode();
  if (wants_product(product)) {
    const NewProduct p = product_for(*product, device, brand, model, lifecycle, barcode);
    TRY(insert_product(c, p));
    barcode = p.barcode;
  }

  const std::string now = phone::utc_now_rfc3339();
  TRY(db::conn_execute(
      c,
      "INSERT INTO electronics_register (created_at, updated_at, device_type, brand, model, serial_number, imei, "
      "imei2, mac_address, condition, lifecycle_status, supplier_name, seller_name, purchase_price_cents, "
      "selling_price_cents, warranty_months, product_barcode, listed_at, sold_at, returned_at, notes, version, "
      "seller_phone, seller_cin, customer_id, supplier_id, created_by_id, created_by_name, updated_by_id, "
      "updated_by_name, serial_norm, imei_norm, imei2_norm, mac_norm) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, 1, ?21, ?22, ?23, ?24, ?25, ?26, ?25, ?26, ?27, "
      "?28, ?29, ?30)",
      {now, device_type, brand, model, serial, imei, imei2, mac, condition, lifecycle,
       json_get_trimmed_str(device, "supplier_name"), json_get_trimmed_str(device, "seller_name"), purchase_cents,
       selling_cents, json_get_i64_lenient(device, "warranty_months"), barcode,
       json_get_optional_text(device, "listed_at"), json_get_optional_text(device, "sold_at"),
       json_get_optional_text(device, "returned_at"), json_get_trimmed_str(device, "notes"),
       json_get_trimmed_str(device, "seller_phone"), json_get_trimmed_str(device, "seller_cin"),
       json_get_i64_lenient(device, "customer_id"), json_get_i64_lenient(device, "supplier_id"), actor.id,
       actor.name, keys.serial_norm, keys.imei_norm, keys.imei2_norm, keys.mac_norm}));
  const std::int64_t id = db::last_insert_rowid(c);
  auto record = TRY(fetch_electronics_record(c, id));
  if (!record) return phone::refuse("created row missing");
  json::Value value = electronics_record_value(*record);
  return ElectronicsChange{
      ElectronicsAuditEntry{id, "create", std::nullopt, request, value, value},
      value,
  };
}

}  // namespace

std::string generated_electronics_barcode() {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return fmt::format("ELC-{}-{:04}", since / 1000, since % 1000);
}

Result<json::Value> db_electronics_register_create(db::Database& database, const json::Value& device,
                                                   const std::optional<json::Value>& product,
                                                   const std::optional<std::string>& idempotency_key,
                                                   std::int64_t user_id, std::string_view user_name) {
  // The request as the caller sent it: the key untrimmed, so keys that differ
  // only by blanks hash differently.
  const json::Value request = json::Value::object({
      {"device", device},
      {"idempotency_key", idempotency_key ? json::Value(*idempotency_key) : json::Value()},
      {"product", product.value_or(json::Value())},
  });
  const auto claim = idempotency_claim(idempotency_key, kCreateCommandText, request);
  return run_electronics_change(database, user_id, user_name, claim,
                                [&](db::Connection& c, const ElectronicsActor& actor) {
                                  return register_item(c, actor, device, product, request);
                                });
}

}  // namespace pos::electronics
