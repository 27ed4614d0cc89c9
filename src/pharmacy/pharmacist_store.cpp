#include "pharmacy/pharmacist_store.hpp"

#include <string>

#include "pharmacy/licence_key.hpp"

namespace pos::pharmacy {
namespace {

#define POS_PHARMACIST_COLUMNS                                                                                  \
  "SELECT p.id, p.full_name, p.license_number, p.pin_hash, p.is_active, p.created_at, p.updated_at, p.user_id, " \
  "COALESCE(p.require_code_each_time, 1), u.name, u.active, p.authorization_code FROM pharmacists p "          \
  "LEFT JOIN users u ON u.id = p.user_id"

constexpr std::string_view kById = POS_PHARMACIST_COLUMNS " WHERE p.id = ?1";
constexpr std::string_view kByLicence = POS_PHARMACIST_COLUMNS " WHERE pharmacy_licence_key(p.license_number) = ?1 ORDER BY p.id";
constexpr std::string_view kListAll = POS_PHARMACIST_COLUMNS " ORDER BY COALESCE(u.name, p.full_name)";
constexpr std::string_view kListActive =
    POS_PHARMACIST_COLUMNS " WHERE p.is_active = 1 ORDER BY COALESCE(u.name, p.full_name)";
constexpr std::string_view kSessionPharmacist = POS_PHARMACIST_COLUMNS
    " WHERE p.user_id = ?1 AND p.is_active = 1 AND p.require_code_each_time = 0 AND u.active = 1";

#undef POS_PHARMACIST_COLUMNS

}  // namespace

bool is_active_at_checkout(const Pharmacist& pharmacist) {
  if (pharmacist.is_active != 1) return false;
  return !pharmacist.user_id || pharmacist.staff_active == 1;
}

Pharmacist redacted(Pharmacist pharmacist) {
  pharmacist.pin_hash.clear();
  pharmacist.authorization_code.reset();
  return pharmacist;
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

Result<std::optional<Pharmacist>> get_pharmacist_on(db::Connection& connection, std::int64_t pharmacist_id) {
  return db::query_optional_row(connection, kById, {pharmacist_id}, pharmacist_from_row);
}

Result<std::optional<Pharmacist>> get_pharmacist(const db::Database& db, std::int64_t pharmacist_id) {
  auto guard = TRY(db.conn());
  return get_pharmacist_on(*guard, pharmacist_id);
}

Result<std::vector<Pharmacist>> pharmacists_with_licence_on(db::Connection& connection, std::string_view licence) {
  const std::string key = licence_key(licence);
  return with_licence_key_function(
      connection, [&] { return db::query_rows(connection, kByLicence, {key}, pharmacist_from_row); });
}

Result<std::optional<Pharmacist>> db_get_pharmacist_by_license(const db::Database& db, std::string_view licence) {
  auto guard = TRY(db.conn());
  auto found = TRY(pharmacists_with_licence_on(*guard, licence));
  if (found.empty()) return std::optional<Pharmacist>();
  return std::optional<Pharmacist>(redacted(std::move(found.front())));
}

Result<std::vector<Pharmacist>> db_list_pharmacists(const db::Database& db, bool include_inactive) {
  auto guard = TRY(db.conn());
  auto rows = TRY(db::query_rows(*guard, include_inactive ? kListAll : kListActive, {}, pharmacist_from_row));
  for (auto& row : rows) row = redacted(std::move(row));
  return rows;
}

Result<bool> count_pharmacist_references(db::Connection& connection, std::int64_t pharmacist_id) {
  const auto sales =
      TRY(db::query_row(connection, "SELECT COUNT(*) FROM sales WHERE pharmacist_id = ?1", {pharmacist_id}, db::read_int64));
  if (sales > 0) return true;
  const auto entries = TRY(db::query_row(connection, "SELECT COUNT(*) FROM controlled_substance_log WHERE pharmacist_id = ?1",
                                         {pharmacist_id}, db::read_int64));
  return entries > 0;
}

Result<std::optional<Pharmacist>> db_session_pharmacist_for_checkout(const db::Database& db, std::int64_t user_id) {
  auto guard = TRY(db.conn());
  auto found = TRY(db::query_optional_row(*guard, kSessionPharmacist, {user_id}, pharmacist_from_row));
  if (!found) return found;
  return std::optional<Pharmacist>(redacted(std::move(*found)));
}

Result<bool> pharmacist_checkout_status(const db::Database& db, std::int64_t pharmacist_id) {
  const auto found = TRY(get_pharmacist(db, pharmacist_id));
  return found && is_active_at_checkout(*found);
}

}  // namespace pos::pharmacy
