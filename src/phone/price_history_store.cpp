#include "phone/price_history_store.hpp"

#include "db/row_reading.hpp"
#include "db/statement.hpp"

namespace pos::phone {

Result<std::int64_t> db_phone_price_history_insert(db::Database& db, const NewPriceListing& listing) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  // Asked and inserted under one hold of the connection, so no other writer
  // adds the same entry in between. A question that fails is no answer: the
  // insert is not attempted rather than risking a duplicate.
  const bool exists = TRY(db::query_row(
      c,
      "SELECT COUNT(*) > 0 FROM phone_price_history WHERE (imei = ?1 OR (imei IS NULL AND ?1 IS NULL)) "
      "AND (serial_number = ?2 OR (serial_number IS NULL AND ?2 IS NULL)) AND listed_price_cents = ?3 "
      "AND listed_at = ?4 AND source = ?5",
      {listing.imei, listing.serial_number, listing.listed_price_cents, listing.listed_at, listing.source},
      [](const db::Row& row) { return row.get_bool(0); }));
  if (exists) return 0;
  TRY(db::conn_execute(c,
                       "INSERT INTO phone_price_history (imei, serial_number, listed_price_cents, listed_at, source) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)",
                       {listing.imei, listing.serial_number, listing.listed_price_cents, listing.listed_at,
                        listing.source}));
  return db::last_insert_rowid(c);
}

Result<std::vector<PhonePriceHistoryEntry>> db_phone_price_history_for(db::Database& db,
                                                                       const std::optional<std::string>& imei,
                                                                       const std::optional<std::string>& serial) {
  auto guard = TRY(db.conn());
  // `listed_at` and `source` may be NULL in rows written outside the
  // register; they read as empty texts so one such row does not blank the list.
  return db::query_rows(*guard,
                        "SELECT id, imei, serial_number, listed_price_cents, COALESCE(listed_at, ''), listed_by, "
                        "COALESCE(source, '') FROM phone_price_history WHERE (imei = ?1 OR serial_number = ?2) "
                        "ORDER BY listed_at DESC, id DESC LIMIT 100",
                        {imei, serial}, db::read_record_row<PhonePriceHistoryEntry>);
}

}  // namespace pos::phone
