#include "stock/storage_zone_store.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "db/value_helpers.hpp"

namespace pos::stock {
namespace {

constexpr std::string_view kZoneExistsSql = "SELECT COUNT(*) FROM storage_zones WHERE id = ?1";

// A real as JSON: null when absent or not finite.
json::Value real_or_null(std::optional<double> value) {
  return value && std::isfinite(*value) ? json::Value(*value) : json::Value();
}

bool is_ascii_alnum(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

Result<bool> zone_exists(db::Connection& c, const std::string& id) {
  return TRY(db::query_row(c, kZoneExistsSql, {id}, db::read_int64)) != 0;
}

Result<json::Value> read_zone_row(const db::Row& row) {
  json::Object zone;
  zone.set("id", TRY(row.get_text(0)));
  zone.set("name", TRY(row.get_text(1)));
  zone.set("kind", TRY(row.get_text(2)));
  zone.set("sort_order", TRY(row.get_int64(3)));
  zone.set("target_temp_c", real_or_null(TRY(row.get_optional_double(4))));
  zone.set("archived_at", json::json_value_from_opt_str(TRY(row.get_optional_text(5))));
  zone.set("product_count", TRY(row.get_int64(6)));
  return json::Value(std::move(zone));
}

Result<json::Value> read_placement_row(const db::Row& row) {
  json::Object product;
  product.set("barcode", TRY(row.get_text(0)));
  product.set("name", TRY(row.get_text(1)));
  product.set("category", TRY(row.get_text(2)));
  product.set("stock_quantity", real_or_null(TRY(row.get_double(3))));
  product.set("image_url", json::json_value_from_opt_str(TRY(row.get_optional_text(4))));
  product.set("zone_id", json::json_value_from_opt_str(TRY(row.get_optional_text(5))));
  product.set("zone_name", json::json_value_from_opt_str(TRY(row.get_optional_text(6))));
  return json::Value(std::move(product));
}

// The id of a new zone that names none: the name's own id, else that id with
// the Unix seconds, else (two zones of one name within a second) a counter
// after that.
Result<std::string> fresh_zone_id(db::Connection& c, const std::string& name,
                                  std::chrono::system_clock::time_point now) {
  const auto base = zone_id_from_name(name);
  if (!TRY(zone_exists(c, base))) return base;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  const auto stamped = base + "-" + std::to_string(seconds);
  auto candidate = stamped;
  for (int n = 2; TRY(zone_exists(c, candidate)); ++n) candidate = stamped + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

std::string zone_id_from_name(std::string_view name) {
  auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<std::int32_t>(name.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string id;
  for (std::int32_t i = 0; i < unicode.length(); i = unicode.moveIndex32(i, 1)) {
    const auto c = static_cast<char32_t>(unicode.char32At(i));
    id.push_back(is_ascii_alnum(c) ? static_cast<char>(c) : '-');
  }
  const auto first = id.find_first_not_of('-');
  if (first == std::string::npos) return "zone";
  return id.substr(first, id.find_last_not_of('-') - first + 1);
}

Result<json::Value> db_list_storage_zones(db::Database& db, bool include_archived) {
  static constexpr std::string_view kActive =
      "SELECT z.id, z.name, z.kind, z.sort_order, z.target_temp_c, z.archived_at, "
      "(SELECT COUNT(*) FROM product_storage ps WHERE ps.zone_id = z.id) "
      "FROM storage_zones z WHERE z.archived_at IS NULL ORDER BY z.sort_order, z.name";
  static constexpr std::string_view kAll =
      "SELECT z.id, z.name, z.kind, z.sort_order, z.target_temp_c, z.archived_at, "
      "(SELECT COUNT(*) FROM product_storage ps WHERE ps.zone_id = z.id) "
      "FROM storage_zones z ORDER BY z.sort_order, z.name";
  auto c = TRY(db.conn());
  auto zones = TRY(db::query_rows(*c, include_archived ? kAll : kActive, {}, read_zone_row));
  return json::Value(json::Array(std::move(zones)));
}

Result<std::string> db_upsert_storage_zone(db::Database& db, const json::Value& zone,
                                           std::chrono::system_clock::time_point now) {
  auto c = TRY(db.conn());
  const auto* name_value = zone.get("name");
  const auto name = name_value && name_value->is_string() ? std::string(db::trim_unicode(name_value->as_string()))
                                                          : std::string();
  if (name.empty()) return db::sql_invalid_input_error_copy("Storage zone name is required");

  const auto* kind_value = zone.get("kind");
  const std::string kind = kind_value && kind_value->is_string() ? kind_value->as_string() : "shelf";
  const auto* order_value = zone.get("sort_order");
  const std::int64_t sort_order = order_value && order_value->is_integer() ? order_value->get_i64().value_or(0) : 0;
  const auto* temp_value = zone.get("target_temp_c");
  const auto target_temp = temp_value ? temp_value->get_f64() : std::nullopt;

  const auto* id_value = zone.get("id");
  const auto id = id_value && id_value->is_string() && !id_value->as_string().empty() ? id_value->as_string()
                                                                                      : TRY(fresh_zone_id(*c, name, now));
  TRY(db::conn_execute(*c,
                       "INSERT INTO storage_zones (id, name, kind, sort_order, target_temp_c) "
                       "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(id) DO UPDATE SET "
                       "name = excluded.name, kind = excluded.kind, "
                       "sort_order = excluded.sort_order, target_temp_c = excluded.target_temp_c, "
                       "archived_at = NULL",
                       {id, name, kind, sort_order, target_temp}));
  return id;
}

Result<void> db_archive_storage_zone(db::Database& db, const std::string& id) {
  auto c = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*c));
  if (TRY(db::conn_execute(*c, "UPDATE storage_zones SET archived_at = datetime('now') WHERE id = ?1", {id})) == 0)
    return std::unexpected(db::no_rows_error());
  TRY(db::conn_execute(*c, "DELETE FROM product_storage WHERE zone_id = ?1", {id}));
  return tx.commit();
}

Result<std::int64_t> db_assign_products_to_zone(db::Database& db, const std::vector<std::string>& barcodes,
                                                const std::optional<std::string>& zone_id) {
  auto c = TRY(db.conn());
  auto tx = TRY(db::Transaction::immediate(*c));
  std::int64_t changed = 0;
  if (zone_id && !zone_id->empty()) {
    if (!TRY(zone_exists(*c, *zone_id))) return db::sql_invalid_input_error_copy("Unknown storage zone");
    for (const auto& barcode : barcodes) {
      changed += TRY(db::conn_execute(*c,
                                      "INSERT INTO product_storage (product_barcode, zone_id, updated_at) "
                                      "VALUES (?1, ?2, datetime('now')) ON CONFLICT(product_barcode) DO UPDATE SET "
                                      "zone_id = excluded.zone_id, updated_at = excluded.updated_at",
                                      {barcode, *zone_id}));
    }
  } else {
    for (const auto& barcode : barcodes)
      changed += TRY(db::conn_execute(*c, "DELETE FROM product_storage WHERE product_barcode = ?1", {barcode}));
  }
  TRY(tx.commit());
  return changed;
}

Result<json::Value> db_get_product_storage_page(db::Database& db, const ProductStorageQuery& query) {
  std::vector<std::string> conditions;
  std::vector<db::SqlValue> values;
  if (query.only_unassigned) conditions.emplace_back("ps.zone_id IS NULL");
  if (query.zone_id) {
    const std::string zone(db::trim_unicode(*query.zone_id));
    if (!zone.empty()) {
      // A zone filter overrides "only unassigned".
      conditions.clear();
      if (zone == "__none__" || zone == "unassigned") {
        conditions.emplace_back("ps.zone_id IS NULL");
      } else {
        values.emplace_back(zone);
        conditions.emplace_back("ps.zone_id = ?" + std::to_string(values.size()));
      }
    }
  }
  if (query.search) {
    const std::string term(db::trim_unicode(*query.search));
    if (!term.empty()) {
      values.emplace_back("%" + term + "%");
      const auto p = "?" + std::to_string(values.size());
      conditions.push_back("(p.name LIKE " + p + " OR p.barcode LIKE " + p + " OR COALESCE(p.category, '') LIKE " + p +
                           " OR COALESCE(z.name, '') LIKE " + p + ")");
    }
  }
  std::string filter;
  for (const auto& condition : conditions) filter += (filter.empty() ? "WHERE " : " AND ") + condition;
  const std::string source =
      "FROM products p LEFT JOIN product_storage ps ON ps.product_barcode = p.barcode "
      "LEFT JOIN storage_zones z ON z.id = ps.zone_id ";

  std::vector<db::Param> params(values.begin(), values.end());
  auto c = TRY(db.conn());
  std::int64_t total = 0;
  TRY(db::for_each_row(*c, "SELECT COUNT(*) " + source + filter, params, [&](const db::Row& row) -> Result<void> {
    total = TRY(row.get_int64(0));
    return {};
  }));

  const auto n = values.size();
  params.emplace_back(std::clamp<std::int64_t>(query.limit, 1, 300));
  params.emplace_back(std::max<std::int64_t>(query.offset, 0));
  json::Array products;
  TRY(db::for_each_row(*c,
                       "SELECT p.barcode, p.name, COALESCE(p.category, ''), p.stock_quantity, p.image_url, "
                       "ps.zone_id, z.name " + source + filter +
                           " ORDER BY p.stock_quantity > 0 DESC, COALESCE(p.category, ''), p.name LIMIT ?" +
                           std::to_string(n + 1) + " OFFSET ?" + std::to_string(n + 2),
                       params, [&](const db::Row& row) -> Result<void> {
                         products.push_back(TRY(read_placement_row(row)));
                         return {};
                       }));
  return json::Value::object({{"products", json::Value(std::move(products))}, {"total", json::Value(total)}});
}

}  // namespace pos::stock
