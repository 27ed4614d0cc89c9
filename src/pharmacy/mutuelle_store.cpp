#include "pharmacy/mutuelle_store.hpp"

#include <string>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::pharmacy {
namespace {

#define POS_MUTUELLE_COLUMNS \
  "SELECT id, name, code, default_coverage_percent, contact_email, contact_phone, is_active, created_at, updated_at "

constexpr std::string_view kUpdate =
    "UPDATE mutuelles SET name = ?1, code = ?2, default_coverage_percent = ?3, contact_email = ?4, contact_phone = ?5, "
    "is_active = ?6, updated_at = ?7 WHERE id = ?8";
constexpr std::string_view kInsert =
    "INSERT INTO mutuelles (name, code, default_coverage_percent, contact_email, contact_phone, is_active, created_at, "
    "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr std::string_view kListActive = POS_MUTUELLE_COLUMNS "FROM mutuelles WHERE is_active = 1 ORDER BY name";
constexpr std::string_view kListAll = POS_MUTUELLE_COLUMNS "FROM mutuelles ORDER BY name";
constexpr std::string_view kById = POS_MUTUELLE_COLUMNS "FROM mutuelles WHERE id = ?1";
constexpr std::string_view kDeactivate = "UPDATE mutuelles SET is_active = 0, updated_at = ?1 WHERE id = ?2";

#undef POS_MUTUELLE_COLUMNS

Result<Mutuelle> read_mutuelle_row(const db::Row& row) {
  Mutuelle m;
  m.id = TRY(row.get_int64(0));
  m.name = TRY(row.get_text(1));
  m.code = TRY(row.get_text(2));
  m.default_coverage_percent = TRY(row.get_int32(3));
  m.contact_email = TRY(row.get_optional_text(4));
  m.contact_phone = TRY(row.get_optional_text(5));
  m.is_active = TRY(row.get_int32(6));
  m.created_at = TRY(row.get_optional_text(7));
  m.updated_at = TRY(row.get_optional_text(8));
  return m;
}

std::unexpected<Error> not_found() { return std::unexpected(db::invalid_parameter_error("Mutuelle not found")); }

}  // namespace

Result<std::int64_t> db_upsert_mutuelle(const db::Database& db, const Mutuelle& m,
                                        std::chrono::system_clock::time_point now) {
  const std::string stamp = rfc3339_utc(now);
  auto guard = TRY(db.conn());
  if (m.id) {
    const auto changed = TRY(db::conn_execute(*guard, kUpdate,
                                              {m.name, m.code, m.default_coverage_percent, m.contact_email,
                                               m.contact_phone, m.is_active, stamp, *m.id}));
    if (changed == 0) return not_found();
    return *m.id;
  }
  TRY(db::conn_execute(*guard, kInsert,
                       {m.name, m.code, m.default_coverage_percent, m.contact_email, m.contact_phone, m.is_active,
                        stamp, stamp}));
  return db::last_insert_rowid(*guard);
}

Result<std::vector<Mutuelle>> db_list_mutuelles(const db::Database& db, bool include_inactive) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard, include_inactive ? kListAll : kListActive, {}, read_mutuelle_row);
}

Result<std::optional<Mutuelle>> db_get_mutuelle(const db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, kById, {id}, read_mutuelle_row);
}

Result<void> db_delete_mutuelle(const db::Database& db, std::int64_t id, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*guard, kDeactivate, {rfc3339_utc(now), id}));
  if (changed == 0) return not_found();
  return {};
}

}  // namespace pos::pharmacy
