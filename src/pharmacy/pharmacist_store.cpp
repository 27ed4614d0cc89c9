#include "pharmacy/pharmacist_store.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kPharmacistById =
    "SELECT p.id, p.full_name, p.license_number, p.pin_hash, p.is_active, p.created_at, p.updated_at, p.user_id, "
    "COALESCE(p.require_code_each_time, 1), u.name, u.active, p.authorization_code FROM pharmacists p "
    "LEFT JOIN users u ON u.id = p.user_id WHERE p.id = ?1";

}  // namespace

bool is_active_at_checkout(const Pharmacist& pharmacist) {
  if (pharmacist.is_active != 1) return false;
  return !pharmacist.user_id || pharmacist.staff_active == 1;
}

Result<Pharmacist> pharmacist_from_row(const db::Row& row) {
  Pharmacist p;
  p.id = TRY(row.get_int64(0));
  p.full_name = TRY(row.get_text(1));
  p.license_number = TRY(row.get_text(2));
  p.pin_hash = TRY(row.get_text(3));
  p.is_active = TRY(row.get_int32(4));
  p.created_at = TRY(row.get_optional_text(5));
  p.updated_at = TRY(row.get_optional_text(6));
  p.user_id = TRY(row.get_optional_int64(7));
  p.require_code_each_time = TRY(row.get_int32(8));
  p.staff_name = TRY(row.get_optional_text(9));
  p.staff_active = TRY(row.get_optional_int32(10));
  p.authorization_code = TRY(row.get_optional_text(11));
  return p;
}

Result<std::optional<Pharmacist>> get_pharmacist(const db::Database& db, std::int64_t pharmacist_id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, kPharmacistById, {pharmacist_id}, pharmacist_from_row);
}

}  // namespace pos::pharmacy
