#include "phone/registration_lookup_store.hpp"

#include <algorithm>
#include <string>

#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

std::optional<double> cents_as_amount(std::optional<std::int64_t> cents) {
  if (!cents) return std::nullopt;
  return db::cents_to_amount(*cents);
}

// The forty standard columns, then the hit's own: the sold time (none while
// a cycle is in stock), the deletion time and the column that matched. Each
// comparison repeats the condition of its column's unique index, so the
// three indexes serve the lookup instead of a scan of the table.
const std::string& find_by_identifier_sql() {
  static const std::string sql =
      "SELECT " + phone_registration_columns() +
      ", CASE WHEN EXISTS (SELECT 1 FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id "
      "AND c.status = 'in_stock') THEN NULL ELSE pr.sold_at END, pr.deleted_at, "
      "CASE WHEN pr.imei = ?1 THEN 'imei' WHEN pr.imei2 = ?1 THEN 'imei2' ELSE 'serial_number' END "
      "FROM phone_registrations pr WHERE (pr.imei = ?1 AND pr.imei IS NOT NULL AND pr.imei <> '') "
      "OR (pr.imei2 = ?1 AND pr.imei2 IS NOT NULL AND pr.imei2 <> '') "
      "OR (pr.serial_number = ?1 AND pr.serial_number IS NOT NULL AND pr.serial_number <> '') "
      "ORDER BY (pr.deleted_at IS NULL) DESC, pr.id DESC LIMIT 1";
  return sql;
}

Result<PhoneSearchHit> read_phone_search_hit_row(const db::Row& row) {
  PhoneSearchHit hit;
  hit.record = TRY(read_phone_registration_row(row));
  hit.sold_at = TRY(row.get_optional_text(40));
  hit.deleted_at = TRY(row.get_optional_text(41));
  hit.matched_field = TRY(row.get_text(42));
  // The record carries the hit's own sold time; its possession flag, product
  // and latest cycle are those of the standard columns.
  hit.record.sold_at = hit.sold_at;
  hit.is_sold = hit.record.is_sold;
  hit.product_barcode = hit.record.product_barcode;
  return hit;
}

Result<PhoneAcquisition> read_phone_acquisition_row(const db::Row& row) {
  PhoneAcquisition a;
  a.id = TRY(row.get_int64(0));
  a.phone_registration_id = TRY(row.get_int64(1));
  a.cycle_number = TRY(row.get_int64(2));
  a.acquired_at = TRY(row.get_text(3));
  a.purchase_price = cents_as_amount(TRY(row.get_optional_int64(4)));
  a.seller_name = TRY(row.get_text(5));
  a.seller_phone = TRY(row.get_text(6));
  a.seller_cin = TRY(row.get_text(7));
  a.acquired_by = TRY(row.get_optional_text(8));
  a.acquire_reason = TRY(row.get_optional_text(9));
  a.sold_at = TRY(row.get_optional_text(10));
  a.sold_sale_item_id = TRY(row.get_optional_int64(11));
  a.sale_price = cents_as_amount(TRY(row.get_optional_int64(12)));
  a.status = TRY(row.get_text(13));
  a.sale_id = TRY(row.get_optional_int64(14));
  return a;
}

bool is_ascii_digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

Result<std::optional<PhoneSearchHit>> db_phone_register_find_by_identifier(const db::Database& db,
                                                                           std::string_view identifier) {
  const std::string wanted(db::trim_unicode(identifier));
  if (wanted.empty()) return std::optional<PhoneSearchHit>();
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, find_by_identifier_sql(), {wanted}, read_phone_search_hit_row);
}

Result<std::optional<PhoneRegistrationRecord>> db_phone_register_find_by_product_barcode(
    const db::Database& db, std::string_view barcode) {
  const std::string wanted(db::trim_unicode(barcode));
  if (wanted.empty()) return std::optional<PhoneRegistrationRecord>();
  // The id and the record are read under one hold of the connection, so the
  // record is the one the id was chosen for.
  auto guard = TRY(db.conn());
  const auto id = TRY(db::query_optional_row(*guard,
                                             "SELECT id FROM phone_registrations WHERE product_barcode = ?1 "
                                             "AND deleted_at IS NULL ORDER BY id DESC LIMIT 1",
                                             {wanted}, db::read_int64));
  if (!id) return std::optional<PhoneRegistrationRecord>();
  return load_phone_registration(*guard, *id);
}

Result<std::vector<PhoneRegistrationRecord>> get_recent_phone_registrations(const db::Database& db,
                                                                            std::int64_t limit) {
  static const std::string sql =
      phone_registration_select() +
      " WHERE pr.deleted_at IS NULL ORDER BY datetime(pr.created_at) DESC, pr.id DESC LIMIT ?1";
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, sql, {std::clamp<std::int64_t>(limit, 1, 200)}, read_phone_registration_row);
}

Result<std::vector<PhoneAcquisition>> db_phone_register_cycles(const db::Database& db, std::int64_t registration_id) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT c.id, c.phone_registration_id, c.cycle_number, c.acquired_at, c.purchase_price_cents, "
                        "c.seller_name, c.seller_phone, c.seller_cin, c.acquired_by, c.acquire_reason, c.sold_at, "
                        "c.sold_sale_item_id, c.sale_price_cents, c.status, si.sale_id "
                        "FROM phone_acquisition_cycles c LEFT JOIN sale_items si ON si.id = c.sold_sale_item_id "
                        "WHERE c.phone_registration_id = ?1 ORDER BY c.cycle_number DESC",
                        {registration_id}, read_phone_acquisition_row);
}

Result<std::vector<PhoneImeiMatch>> search_phone_registrations_by_imei(const db::Database& db,
                                                                       std::string_view query) {
  const std::string_view wanted = db::trim_unicode(query);
  if (wanted.size() < 6 || !is_ascii_digits(wanted)) return std::vector<PhoneImeiMatch>{};
  // Digits only, so the pattern holds no wildcard of the caller's.
  const std::string pattern = "%" + std::string(wanted) + "%";
  auto guard = TRY(db.conn());
  return db::query_rows(
      *guard,
      "SELECT id, COALESCE(imei, ''), brand, model, product_barcode, COALESCE(device_status, 'clear'), "
      "CASE WHEN EXISTS (SELECT 1 FROM phone_acquisition_cycles c WHERE c.phone_registration_id = pr.id "
      "AND c.status = 'in_stock') THEN 0 ELSE COALESCE(is_sold, 0) END "
      "FROM phone_registrations pr WHERE deleted_at IS NULL AND (imei LIKE ?1 OR imei2 LIKE ?1) "
      "ORDER BY id DESC LIMIT 10",
      {pattern}, db::read_record_row<PhoneImeiMatch>);
}

}  // namespace pos::phone
