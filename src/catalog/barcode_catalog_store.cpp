#include "catalog/barcode_catalog_store.hpp"

#include <limits>

#include "db/statement.hpp"

namespace pos::catalog {
Result<std::optional<std::pair<BarcodeLookupResult, std::int64_t>>> db_read_barcode_catalog(
    const db::Database& db, const std::string& barcode) {
  auto guard = TRY(db.conn());
  using Found = std::pair<BarcodeLookupResult, std::int64_t>;
  auto row = TRY(db::query_optional_row(
      *guard,
      "SELECT found, name, brand, category, quantity, description, image_data_url, source, attribution, "
      "CAST(strftime('%s','now') AS INTEGER) - CAST(strftime('%s', fetched_at) AS INTEGER) "
      "FROM barcode_catalog WHERE barcode = ?1",
      {barcode}, [&](const db::Row& r) -> Result<Found> {
        BarcodeLookupResult result;
        result.barcode = barcode;
        result.found = TRY(r.get_int64(0)) != 0;
        result.name = TRY(r.get_optional_text(1));
        result.brand = TRY(r.get_optional_text(2));
        result.category = TRY(r.get_optional_text(3));
        result.quantity = TRY(r.get_optional_text(4));
        result.description = TRY(r.get_optional_text(5));
        result.image_data_url = TRY(r.get_optional_text(6));
        result.source = TRY(r.get_optional_text(7));
        result.attribution = TRY(r.get_optional_text(8));
        const auto age = TRY(r.get_optional_int64(9));
        return Found{std::move(result), age.value_or(std::numeric_limits<std::int64_t>::max())};
      }));
  if (row) {
    // Counting the read is a statistic: a failure here does not lose the answer.
    (void)db::conn_execute(*guard, "UPDATE barcode_catalog SET hit_count = hit_count + 1 WHERE barcode = ?1",
                           {barcode});
  }
  return row;
}

Result<void> db_upsert_barcode_catalog(const db::Database& db, const BarcodeLookupResult& r) {
  auto guard = TRY(db.conn());
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO barcode_catalog (barcode, found, name, brand, category, quantity, description, image_data_url, "
      "source, attribution, fetched_at, hit_count) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, datetime('now'), 0) "
      "ON CONFLICT(barcode) DO UPDATE SET found = excluded.found, name = excluded.name, brand = excluded.brand, "
      "category = excluded.category, quantity = excluded.quantity, description = excluded.description, "
      "image_data_url = excluded.image_data_url, source = excluded.source, attribution = excluded.attribution, "
      "fetched_at = datetime('now')",
      {r.barcode, r.found ? 1 : 0, r.name, r.brand, r.category, r.quantity, r.description, r.image_data_url,
       r.source, r.attribution}));
  return {};
}

Result<void> db_prune_barcode_catalog(const db::Database& db, std::int64_t limit) {
  auto guard = TRY(db.conn());
  const auto count = TRY(db::query_row(*guard, "SELECT COUNT(*) FROM barcode_catalog", {}, db::read_int64));
  if (count <= limit) return {};
  TRY(db::conn_execute(*guard,
                       "DELETE FROM barcode_catalog WHERE barcode IN (SELECT barcode FROM barcode_catalog "
                       "ORDER BY hit_count ASC, found ASC, fetched_at ASC LIMIT ?1)",
                       {count - limit}));
  return {};
}

Result<BarcodeCatalogStats> db_barcode_catalog_stats(const db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_row(*guard,
                       "SELECT COUNT(*), COALESCE(SUM(CASE WHEN found = 1 THEN 1 ELSE 0 END), 0), "
                       "COALESCE(SUM(CASE WHEN found = 0 THEN 1 ELSE 0 END), 0), "
                       "COALESCE(SUM(CASE WHEN image_data_url IS NOT NULL THEN 1 ELSE 0 END), 0) "
                       "FROM barcode_catalog",
                       {}, [](const db::Row& row) -> Result<BarcodeCatalogStats> {
                         return BarcodeCatalogStats{TRY(row.get_int64(0)), TRY(row.get_int64(1)),
                                                    TRY(row.get_int64(2)), TRY(row.get_int64(3))};
                       });
}

}  // namespace pos::catalog
