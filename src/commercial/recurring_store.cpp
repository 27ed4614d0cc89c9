#include "commercial/setup_store.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::commercial {
namespace {

Result<CommercialRecurringDocument> read_recurring_row(const db::Row& row) {
  CommercialRecurringDocument r;
  r.id = TRY(row.get_optional_int64(0));
  int c = 1;
  for (auto* text : {&r.public_id, &r.template_kind, &r.party_role, &r.party_id, &r.party_name, &r.title, &r.cadence})
    *text = TRY(row.get_text(c++));
  r.interval_count = TRY(row.get_int64(c++));
  r.next_run_date = TRY(row.get_text(c++));
  for (auto* text : {&r.end_date, &r.last_run_at, &r.last_document_public_id}) *text = TRY(row.get_optional_text(c++));
  for (auto* text : {&r.status, &r.payload_json, &r.created_by}) *text = TRY(row.get_text(c++));
  r.created_at = TRY(row.get_optional_text(c++)).value_or("");
  r.updated_at = TRY(row.get_optional_text(c++)).value_or("");
  return r;
}

bool blank(std::string_view text) { return db::trim_unicode(text).empty(); }

}  // namespace

Result<std::vector<CommercialRecurringDocument>> db_list_commercial_recurring(db::Database& db) {
  auto guard = TRY(db.conn());
  return db::query_rows(*guard,
                        "SELECT id, public_id, template_kind, party_role, party_id, party_name, title, cadence, "
                        "interval_count, next_run_date, end_date, last_run_at, last_document_public_id, status, "
                        "payload_json, created_by, created_at, updated_at FROM commercial_recurring_documents "
                        "ORDER BY status ASC, next_run_date ASC",
                        {}, read_recurring_row);
}

Result<CommercialRecurringDocument> db_save_commercial_recurring(db::Database& db, CommercialRecurringDocument r,
                                                                 TimePoint now) {
  if (blank(r.template_kind)) return fail("Recurring template kind is required.");
  if (blank(r.next_run_date)) return fail("Next run date is required.");
  if (r.interval_count < 1) return fail("Interval must be at least 1.");
  // Nothing runs schedules yet, so their words stay free; an empty one is no schedule.
  if (blank(r.cadence)) return fail("Recurring cadence is required.");
  if (blank(r.status)) return fail("Recurring status is required.");

  auto guard = TRY(db.conn());
  std::string public_id(db::trim_unicode(r.public_id));
  if (public_id.empty()) public_id = new_setup_public_id("crec_", now);
  TRY(db::conn_execute(
      *guard,
      "INSERT INTO commercial_recurring_documents (public_id, template_kind, party_role, party_id, party_name, title, "
      "cadence, interval_count, next_run_date, end_date, last_run_at, last_document_public_id, status, payload_json, "
      "created_by, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
      "CURRENT_TIMESTAMP) ON CONFLICT(public_id) DO UPDATE SET template_kind = excluded.template_kind, "
      "party_role = excluded.party_role, party_id = excluded.party_id, party_name = excluded.party_name, "
      "title = excluded.title, cadence = excluded.cadence, interval_count = excluded.interval_count, "
      "next_run_date = excluded.next_run_date, end_date = excluded.end_date, status = excluded.status, "
      "payload_json = excluded.payload_json, updated_at = CURRENT_TIMESTAMP",
      {public_id, r.template_kind, r.party_role, r.party_id, r.party_name, r.title, r.cadence, r.interval_count,
       r.next_run_date, r.end_date, r.last_run_at, r.last_document_public_id, r.status, r.payload_json,
       r.created_by}));
  r.public_id = std::move(public_id);
  return r;
}

Result<void> db_delete_commercial_recurring(db::Database& db, const std::string& public_id) {
  auto guard = TRY(db.conn());
  const auto changed =
      TRY(db::conn_execute(*guard, "DELETE FROM commercial_recurring_documents WHERE public_id = ?1", {public_id}));
  if (changed == 0) return fail("Recurring schedule not found.", ErrorKind::NotFound);
  return {};
}

}  // namespace pos::commercial
