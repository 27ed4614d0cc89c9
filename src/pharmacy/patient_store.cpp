#include "pharmacy/patient_store.hpp"

#include <limits>

#include "base/time_text.hpp"
#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::pharmacy {
namespace {

constexpr std::string_view kColumns =
    "SELECT id, code, full_name, phone, email, national_id, date_of_birth, gender, allergies, chronic_conditions, "
    "notes, created_at, updated_at, is_deleted, mutuelle_id, mutuelle_card_number, mutuelle_coverage_percent "
    "FROM patients";

// `is_deleted` may be NULL in rows older programs wrote; it reads as visible.
Result<Patient> read_patient_row(const db::Row& row) {
  Patient p;
  p.id = TRY(row.get_int64(0));
  p.code = TRY(row.get_text(1));
  p.full_name = TRY(row.get_text(2));
  p.phone = TRY(row.get_optional_text(3));
  p.email = TRY(row.get_optional_text(4));
  p.national_id = TRY(row.get_optional_text(5));
  p.date_of_birth = TRY(row.get_optional_text(6));
  p.gender = TRY(row.get_optional_text(7));
  p.allergies = TRY(row.get_optional_text(8));
  p.chronic_conditions = TRY(row.get_optional_text(9));
  p.notes = TRY(row.get_optional_text(10));
  p.created_at = TRY(row.get_optional_text(11));
  p.updated_at = TRY(row.get_optional_text(12));
  p.is_deleted = TRY(row.get_optional_int32(13)).value_or(0);
  p.mutuelle_id = TRY(row.get_optional_int64(14));
  p.mutuelle_card_number = TRY(row.get_optional_text(15));
  p.mutuelle_coverage_percent = TRY(row.get_optional_int32(16));
  return p;
}

std::unexpected<Error> patient_not_found(std::int64_t id) {
  return std::unexpected(db::invalid_parameter_error("Patient " + std::to_string(id) + " not found"));
}

// The next free generated code. Hidden rows count, so a code is never handed
// out twice; a suffix counts by its leading digits ("P-12abc" is 12).
Result<std::string> next_patient_code(db::Connection& c) {
  const std::int64_t highest = TRY(db::query_row(
      c, "SELECT COALESCE(MAX(CAST(SUBSTR(code, 3) AS INTEGER)), 0) FROM patients WHERE code LIKE 'P-%'", {},
      db::read_int64));
  if (highest == std::numeric_limits<std::int64_t>::max()) return db::sql_invalid_input_error_copy("No patient code left");
  return "P-" + std::to_string(std::max<std::int64_t>(highest, 0) + 1);
}

}  // namespace

Result<std::int64_t> db_upsert_patient(db::Database& db, const Patient& p, std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  const std::string stamp = rfc3339_utc(now);
  if (p.id) {
    const auto changed = TRY(db::conn_execute(
        c,
        "UPDATE patients SET code = ?1, full_name = ?2, phone = ?3, email = ?4, national_id = ?5, "
        "date_of_birth = ?6, gender = ?7, allergies = ?8, chronic_conditions = ?9, notes = ?10, updated_at = ?11, "
        "mutuelle_id = ?12, mutuelle_card_number = ?13, mutuelle_coverage_percent = ?14 WHERE id = ?15",
        {p.code, p.full_name, p.phone, p.email, p.national_id, p.date_of_birth, p.gender, p.allergies,
         p.chronic_conditions, p.notes, stamp, p.mutuelle_id, p.mutuelle_card_number, p.mutuelle_coverage_percent,
         *p.id}));
    if (changed == 0) return patient_not_found(*p.id);
    return *p.id;
  }
  const std::string code = p.code.empty() ? TRY(next_patient_code(c)) : p.code;
  TRY(db::conn_execute(
      c,
      "INSERT INTO patients (code, full_name, phone, email, national_id, date_of_birth, gender, allergies, "
      "chronic_conditions, notes, created_at, updated_at, is_deleted, mutuelle_id, mutuelle_card_number, "
      "mutuelle_coverage_percent) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, 0, ?12, ?13, ?14)",
      {code, p.full_name, p.phone, p.email, p.national_id, p.date_of_birth, p.gender, p.allergies,
       p.chronic_conditions, p.notes, stamp, p.mutuelle_id, p.mutuelle_card_number, p.mutuelle_coverage_percent}));
  return db::last_insert_rowid(c);
}

Result<std::vector<Patient>> db_list_patients(db::Database& db, const std::optional<std::string>& query,
                                              std::optional<std::int64_t> limit, std::optional<std::int64_t> offset) {
  auto guard = TRY(db.conn());
  const std::int64_t page_limit = limit.value_or(100);
  const std::int64_t page_offset = offset.value_or(0);
  const std::string order = " ORDER BY created_at DESC, id DESC LIMIT ?1 OFFSET ?2";
  if (query && !db::trim_unicode(*query).empty()) {
    // The pattern keeps the query as typed, blanks included.
    const std::string pattern = "%" + *query + "%";
    return db::query_rows(*guard,
                          std::string(kColumns) +
                              " WHERE COALESCE(is_deleted, 0) = 0 AND (full_name LIKE ?3 OR code LIKE ?3 OR "
                              "phone LIKE ?3 OR email LIKE ?3 OR national_id LIKE ?3)" +
                              order,
                          {page_limit, page_offset, pattern}, read_patient_row);
  }
  return db::query_rows(*guard, std::string(kColumns) + " WHERE COALESCE(is_deleted, 0) = 0" + order,
                        {page_limit, page_offset}, read_patient_row);
}

Result<std::optional<Patient>> db_get_patient(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return db::query_optional_row(*guard, std::string(kColumns) + " WHERE id = ?1 AND COALESCE(is_deleted, 0) = 0",
                                {id}, read_patient_row);
}

Result<void> db_soft_delete_patient(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*guard, "UPDATE patients SET is_deleted = 1 WHERE id = ?1", {id}));
  if (changed == 0) return patient_not_found(id);
  return {};
}

}  // namespace pos::pharmacy
