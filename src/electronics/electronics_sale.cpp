#include "electronics/electronics_sale.hpp"

#include <string>

#include <fmt/format.h>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "electronics/electronics_audit.hpp"
#include "electronics/identity_keys.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {
namespace {

// The "<> ''" terms repeat the condition of the unique partial indexes on the
// keys, so SQLite can use them; without it each lookup scans the register.
constexpr std::string_view kLiveByImeiSql =
    "SELECT id FROM electronics_register WHERE (imei_norm=?1 AND imei_norm<>'' AND deleted_at IS NULL) "
    "OR (imei2_norm=?1 AND imei2_norm<>'' AND deleted_at IS NULL) LIMIT 1";
constexpr std::string_view kLiveBySerialSql =
    "SELECT id FROM electronics_register WHERE serial_norm=?1 AND serial_norm<>'' AND deleted_at IS NULL LIMIT 1";

std::string key_or_empty(std::optional<std::string_view> text, std::string (*normalize)(std::string_view)) {
  return text ? normalize(*text) : std::string();
}

json::Value text_or_null(std::optional<std::string_view> text) {
  return text ? json::Value(*text) : json::Value();
}

}  // namespace

Result<std::optional<std::int64_t>> find_electronics_id_for_transition(db::Connection& connection,
                                                                       std::optional<std::string_view> barcode,
                                                                       std::optional<std::string_view> serial,
                                                                       std::optional<std::string_view> imei) {
  const std::string imei_key = key_or_empty(imei, normalize_imei);
  const std::string serial_key = key_or_empty(serial, normalize_serial);
  if (!imei_key.empty() || !serial_key.empty()) {
    if (!imei_key.empty()) {
      auto found = TRY(db::query_optional_row(connection, kLiveByImeiSql, {imei_key}, db::read_int64));
      if (found) return found;
    }
    if (serial_key.empty()) return std::optional<std::int64_t>();
    return db::query_optional_row(connection, kLiveBySerialSql, {serial_key}, db::read_int64);
  }
  const std::string_view trimmed = barcode ? phone::trim_unicode(*barcode) : std::string_view();
  if (trimmed.empty()) return std::optional<std::int64_t>();
  auto ids = TRY(db::query_rows(
      connection, "SELECT id FROM electronics_register WHERE deleted_at IS NULL AND product_barcode = ?1 ORDER BY id ASC",
      {trimmed}, db::read_int64));
  if (ids.empty()) return std::optional<std::int64_t>();
  if (ids.size() > 1)
    return phone::refuse(fmt::format(
        "ambiguous electronics barcode '{}': {} active records; refuse automatic lifecycle transition", trimmed,
        ids.size()));
  return std::optional<std::int64_t>(ids.front());
}

namespace {

// One lifecycle step of a unit found by its identifiers: the guarded status
// change, the product's 0-or-1 stock, and the audit row.
struct Transition {
  std::string_view status;       // "sold" or "returned"
  std::string_view stamp_column; // the request member that carries the time
  // The guarded change: ?1 the time, ?2 the id, ?3 the version read before.
  std::string_view update_sql;
  std::int64_t stock_after;      // the product's stock once the unit moved
  std::string_view actor;
  Error (*refusal)(std::int64_t id);
};

Result<std::optional<std::int64_t>> apply_transition(db::Connection& connection, const Transition& step,
                                                     std::optional<std::string_view> barcode,
                                                     std::optional<std::string_view> serial,
                                                     std::optional<std::string_view> imei, std::string_view at) {
  const auto id = TRY(find_electronics_id_for_transition(connection, barcode, serial, imei));
  if (!id) return id;
  struct Item {
    std::int64_t version;
    std::optional<std::string> product_barcode;
  };
  const auto item = TRY(db::query_row(connection,
                                      "SELECT version, product_barcode FROM electronics_register WHERE id = ?1", {*id},
                                      [](const db::Row& row) -> Result<Item> {
                                        return Item{TRY(row.get_int64(0)), TRY(row.get_optional_text(1))};
                                      }));
  std::string when(phone::trim_unicode(at));
  if (when.empty()) when = phone::utc_now_rfc3339();
  const auto changed = TRY(db::conn_execute(connection, step.update_sql, {when, *id, item.version}));
  if (changed != 1) return std::unexpected(step.refusal(*id));
  const std::string product(phone::trim_unicode(item.product_barcode.value_or("")));
  if (!product.empty())
    TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity=?1 WHERE barcode=?2",
                         {step.stock_after, product}));
  json::Object request;
  request.set("barcode", text_or_null(barcode));
  request.set("serial", text_or_null(serial));
  request.set("imei", text_or_null(imei));
  request.set(std::string(step.stamp_column), json::Value(when));
  json::Object result;
  result.set("id", json::Value(*id));
  result.set("lifecycle_status", json::Value(step.status));
  TRY(write_electronics_audit(connection, *id, step.status, ElectronicsActor{"system", std::string(step.actor)},
                              std::nullopt, json::Value(std::move(request)), json::Value(std::move(result)),
                              std::nullopt));
  return id;
}

}  // namespace

Result<std::optional<std::int64_t>> mark_electronics_sold(db::Connection& connection,
                                                          std::optional<std::string_view> barcode,
                                                          std::optional<std::string_view> serial,
                                                          std::optional<std::string_view> imei,
                                                          std::string_view sold_at) {
  // An item already sold is not sold a second time: the second sale of one
  // serialised unit fails instead of silently moving its sale date.
  static constexpr Transition kSold{
      "sold", "sold_at",
      "UPDATE electronics_register SET lifecycle_status='sold', sold_at=?1, version=version+1, updated_at=?1 "
      "WHERE id=?2 AND version=?3 AND deleted_at IS NULL AND lifecycle_status <> 'sold'",
      0, "Sale Transaction", [](std::int64_t id) {
        return phone::invalid_parameter(
            fmt::format("electronics {} sold transition failed (already sold or concurrent update)", id));
      }};
  return apply_transition(connection, kSold, barcode, serial, imei, sold_at);
}

Result<std::optional<std::int64_t>> mark_electronics_returned(db::Connection& connection,
                                                              std::optional<std::string_view> barcode,
                                                              std::optional<std::string_view> serial,
                                                              std::optional<std::string_view> imei,
                                                              std::string_view returned_at) {
  static constexpr Transition kReturned{
      "returned", "returned_at",
      "UPDATE electronics_register SET lifecycle_status='returned', returned_at=?1, version=version+1, "
      "updated_at=?1 WHERE id=?2 AND version=?3 AND deleted_at IS NULL",
      1, "Return Transaction", [](std::int64_t id) {
        return phone::invalid_parameter(fmt::format("electronics {} return transition failed", id));
      }};
  return apply_transition(connection, kReturned, barcode, serial, imei, returned_at);
}

Result<bool> reverse_electronics_returned(db::Connection& connection, std::int64_t electronics_id,
                                          std::string_view previous_status) {
  const auto product = TRY(db::query_optional_row(connection,
                                                  "SELECT product_barcode FROM electronics_register WHERE id = ?1 AND "
                                                  "lifecycle_status = 'returned' AND deleted_at IS NULL",
                                                  {electronics_id}, db::read_optional_text));
  if (!product) return false;
  const std::string when = phone::utc_now_rfc3339();
  TRY(db::conn_execute(connection,
                       "UPDATE electronics_register SET lifecycle_status=?1, version=version+1, updated_at=?2 WHERE "
                       "id=?3 AND lifecycle_status='returned' AND deleted_at IS NULL",
                       {previous_status, when, electronics_id}));
  const std::string barcode(phone::trim_unicode(product->value_or("")));
  if (previous_status == "sold" && !barcode.empty())
    TRY(db::conn_execute(connection, "UPDATE products SET stock_quantity=?1 WHERE barcode=?2", {0, barcode}));
  json::Object request;
  request.set("previous_status", json::Value(previous_status));
  json::Object result;
  result.set("id", json::Value(electronics_id));
  result.set("lifecycle_status", json::Value(previous_status));
  TRY(write_electronics_audit(connection, electronics_id, "return_reversed",
                              ElectronicsActor{"system", "Return Transaction"}, std::nullopt,
                              json::Value(std::move(request)), json::Value(std::move(result)), std::nullopt));
  return true;
}

}  // namespace pos::electronics
