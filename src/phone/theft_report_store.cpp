#include "phone/theft_report_store.hpp"

#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::phone {
namespace {

#define POS_THEFT_REPORT_COLUMNS                                                                               \
  "SELECT id, imei, imei2, serial_number, brand, model, report_type, police_report_number, police_station, " \
  "reported_at, reporter_name, reporter_phone, reporter_id_number, description, evidence_paths, status, "    \
  "resolved_at, resolution_notes, created_by, created_at, updated_at FROM phone_theft_reports"

// Identifiers are compared exactly by the checks, so they are kept without
// the blanks a scan or a paste brings along.
std::optional<std::string> trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string(db::trim_unicode(*text));
}

}  // namespace

Result<std::int64_t> db_theft_report_add(db::Database& db, const PhoneTheftReport& report, std::int64_t created_by) {
  const std::string imei(db::trim_unicode(report.imei));
  if (imei.empty()) return std::unexpected(db::invalid_parameter_error("theft report requires IMEI"));
  const std::string report_type = report.report_type.empty() ? "theft" : report.report_type;

  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  TRY(db::conn_execute(
      c,
      "INSERT INTO phone_theft_reports (imei, imei2, serial_number, brand, model, report_type, "
      "police_report_number, police_station, reported_at, reporter_name, reporter_phone, reporter_id_number, "
      "description, evidence_paths, status, created_by) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, COALESCE(NULLIF(?15, ''), 'open'), ?16)",
      {imei, trimmed(report.imei2), trimmed(report.serial_number), report.brand, report.model, report_type,
       report.police_report_number, report.police_station, report.reported_at, report.reporter_name,
       report.reporter_phone, report.reporter_id_number, report.description, report.evidence_paths, report.status,
       created_by}));
  return db::last_insert_rowid(c);
}

Result<std::vector<PhoneTheftReport>> db_theft_report_list(db::Database& db,
                                                           const std::optional<std::string>& status_filter) {
  auto guard = TRY(db.conn());
  if (status_filter && !status_filter->empty())
    return db::query_rows(*guard, POS_THEFT_REPORT_COLUMNS " WHERE status = ?1 ORDER BY created_at DESC, id DESC",
                          {*status_filter}, db::read_record_row<PhoneTheftReport>);
  return db::query_rows(*guard, POS_THEFT_REPORT_COLUMNS " ORDER BY created_at DESC, id DESC", {},
                        db::read_record_row<PhoneTheftReport>);
}

Result<void> db_theft_report_resolve(db::Database& db, std::int64_t id, const std::optional<std::string>& notes) {
  auto guard = TRY(db.conn());
  const auto changed = TRY(db::conn_execute(*guard,
                                            "UPDATE phone_theft_reports SET status = 'resolved', "
                                            "resolved_at = datetime('now'), updated_at = CURRENT_TIMESTAMP, "
                                            "resolution_notes = ?1 WHERE id = ?2",
                                            {notes, id}));
  if (changed == 0) return std::unexpected(db::invalid_parameter_error("theft report not found"));
  return {};
}

Result<std::vector<PhoneTheftReport>> db_theft_report_check_imei(db::Database& db, std::string_view imei) {
  const std::string wanted(db::trim_unicode(imei));
  if (wanted.empty()) return std::vector<PhoneTheftReport>{};
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        POS_THEFT_REPORT_COLUMNS
                        " WHERE imei = ?1 OR imei2 = ?1 ORDER BY (status = 'open') DESC, created_at DESC, id DESC",
                        {wanted}, db::read_record_row<PhoneTheftReport>);
}

}  // namespace pos::phone
