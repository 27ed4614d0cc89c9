#include "phone/shop/multi_store_stock_store.hpp"

#include <string>

#include "db/db_error.hpp"
#include "phone/shop/phone_shop_fields.hpp"
#include "phone/shop/phone_shop_lookups.hpp"
#include "phone/shop/phone_shop_records.hpp"

namespace pos::phone {

Result<json::Value> db_phone_shop_multi_store_stock_get(db::Database& db, std::string_view barcode) {
  auto guard = TRY(db.conn());
  auto record = TRY(load_phone_shop_multi_store_stock(*guard, trim_unicode(barcode)));
  return record ? std::move(*record) : json::Value();
}

Result<json::Value> db_phone_shop_multi_store_stock_set(db::Database& db, const ShopUser& actor,
                                                        const ShopClock& clock, std::string_view barcode_text,
                                                        const json::Value& entries,
                                                        std::optional<std::int64_t> expected_version) {
  const auto who = TRY(require_trusted_actor(actor));
  const std::string barcode(trim_unicode(barcode_text));
  if (barcode.empty()) return refuse("barcode is required");
  if (!entries.is_array()) return refuse("entries must be a JSON array");
  const std::string entries_text = write_canonical_json(entries);

  return run_phone_shop_write(db, [&](db::Connection& connection) -> Result<json::Value> {
    const auto stored = TRY(select_phone_shop_multi_store_stock_id_version(connection, barcode));
    const auto now = clock();
    const std::string at = phone_shop_now_rfc3339(now);
    if (!stored) {
      if (expected_version && *expected_version != 0)
        return refuse("multi-store stock not found for expected_version");
      TRY(db::conn_execute(connection,
                           "INSERT INTO phone_shop_multi_store_stock (id, barcode, entries_json, created_at, "
                           "updated_at, created_by_id, updated_by_id, created_by_name, updated_by_name) "
                           "VALUES (?1, ?2, ?3, ?4, ?4, ?5, ?5, ?6, ?6)",
                           {new_phone_shop_id("pss"), barcode, entries_text, at, who.id, who.name}));
    } else {
      if (!expected_version) return refuse("expected_version is required when updating multi-store stock");
      if (*expected_version != stored->version)
        return std::unexpected(version_conflict_error(*expected_version, stored->version));
      const auto changed = TRY(db::conn_execute(
          connection,
          "UPDATE phone_shop_multi_store_stock SET entries_json=?1, version=version+1, updated_at=?2, "
          "updated_by_id=?3, updated_by_name=?4 WHERE barcode=?5 AND version=?6",
          {entries_text, at, who.id, who.name, barcode, *expected_version}));
      if (changed != 1) return refuse("multi-store stock update failed");
    }
    auto stored_record = TRY(load_phone_shop_multi_store_stock(connection, barcode));
    if (!stored_record) return refuse("multi-store stock disappeared");
    const auto* id = stored_record->get("id");
    const auto details = json::Value::object({{"barcode", json::Value(barcode)}, {"entries", entries}});
    TRY(audit_phone_shop_change(connection, now, "phone_shop_multi_store_stock_set", who.name,
                                "phone_shop_multi_store_stock", id && id->is_string() ? id->as_string() : barcode,
                                details, *stored_record));
    return std::move(*stored_record);
  });
}

Result<json::Value> db_phone_shop_multi_store_stock_list_page(db::Database& db, const PageRequest& page) {
  TRY(check_page_cursor(page));
  const std::int64_t limit = clamp_page_limit(page.limit);
  auto guard = TRY(db.conn());
  const db::Param params[] = {page.before_updated_at, page.before_id, limit + 1};
  // The page walks ids; each record is then loaded by its barcode.
  return keyed_record_page<std::string>(
      *guard,
      std::string("SELECT id FROM phone_shop_multi_store_stock WHERE ") + std::string(kCursorCondition) +
          " ORDER BY updated_at DESC, id DESC LIMIT ?3",
      params, limit,
      [](db::Connection& c, const std::string& id) -> MaybeRecord {
        const auto barcode = TRY(select_phone_shop_multi_store_stock_barcode(c, id));
        if (!barcode) return std::unexpected(db::no_rows_error());
        return load_phone_shop_multi_store_stock(c, *barcode);
      },
      "stock row missing");
}

}  // namespace pos::phone
