#include "customers/credit_application_store.hpp"

#include <algorithm>
#include <ctime>
#include <limits>

#include <fmt/format.h>

#include "customers/credit_application_score.hpp"
#include "db/db_error.hpp"
#include "db/row_reading.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"

namespace pos::customers {
namespace {

#define POS_CREDIT_APPLICATION_COLUMNS                                                                          \
  "SELECT id, application_number, customer_name, customer_phone, customer_id_number, customer_address, "        \
  "employer, monthly_income_cents, monthly_expenses_cents, existing_debts_cents, requested_amount_cents, "      \
  "requested_term_months, product_summary, guarantor_name, guarantor_phone, guarantor_id_number, "              \
  "document_paths, risk_score, decision, decision_reason, approved_amount_cents, approved_term_months, "        \
  "approved_apr_basis_points, decided_by, decided_at, installment_plan_id, created_by, created_at, updated_at " \
  "FROM customer_credit_applications"

// The form of the table's CURRENT_TIMESTAMP defaults, so every time stamp of
// an application reads alike.
std::string utc_timestamp_text(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
  return text;
}

Result<CreditApplicationRecord> select_application(db::Connection& connection, std::int64_t id) {
  return db::query_row(connection, POS_CREDIT_APPLICATION_COLUMNS " WHERE id = ?1", {id},
                       db::read_record_row<CreditApplicationRecord>);
}

bool is_decision(std::string_view decision) {
  return decision == "pending" || decision == "needs_more_info" || decision == "approved" || decision == "rejected";
}

}  // namespace

std::string credit_application_number(std::int64_t sequence) { return fmt::format("CR-{:06}", sequence); }

Result<CreditApplicationRecord> db_credit_application_create(db::Database& db, const CreditApplicationInput& input,
                                                              std::optional<std::int64_t> created_by) {
  if (input.requested_amount_cents < 1 || input.requested_term_months < 1)
    return std::unexpected(db::invalid_parameter_error("amount and term must be > 0"));
  const auto score = score_credit_application(input);

  auto guard = TRY(db.conn());
  db::Connection& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));
  const auto highest = TRY(db::query_row(c,
                                         "SELECT COALESCE(MAX(CAST(SUBSTR(application_number, 4) AS INTEGER)), 0) "
                                         "FROM customer_credit_applications WHERE SUBSTR(application_number, 1, 3) = 'CR-'",
                                         {}, db::read_int64));
  if (highest == std::numeric_limits<std::int64_t>::max())
    return std::unexpected(db::invalid_parameter_error("credit application numbers are exhausted"));
  TRY(db::conn_execute(
      c,
      "INSERT INTO customer_credit_applications (application_number, customer_name, customer_phone, "
      "customer_id_number, customer_address, employer, monthly_income_cents, monthly_expenses_cents, "
      "existing_debts_cents, requested_amount_cents, requested_term_months, product_summary, guarantor_name, "
      "guarantor_phone, guarantor_id_number, document_paths, risk_score, decision, created_by) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 'pending', ?18)",
      {credit_application_number(std::max<std::int64_t>(highest, 0) + 1), input.customer_name, input.customer_phone,
       input.customer_id_number, input.customer_address, input.employer, input.monthly_income_cents,
       input.monthly_expenses_cents, input.existing_debts_cents, input.requested_amount_cents,
       input.requested_term_months, input.product_summary, input.guarantor_name, input.guarantor_phone,
       input.guarantor_id_number, input.document_paths, score, created_by}));
  auto stored = TRY(select_application(c, db::last_insert_rowid(c)));
  TRY(tx.commit());
  return stored;
}

Result<std::vector<CreditApplicationRecord>> db_credit_application_list(db::Database& db,
                                                                        const std::optional<std::string>& decision) {
  auto guard = TRY(db.conn());
  if (decision && !decision->empty())
    return db::query_rows(*guard, POS_CREDIT_APPLICATION_COLUMNS " WHERE decision = ?1 ORDER BY created_at DESC, id DESC",
                          {*decision}, db::read_record_row<CreditApplicationRecord>);
  return db::query_rows(*guard, POS_CREDIT_APPLICATION_COLUMNS " ORDER BY created_at DESC, id DESC", {},
                        db::read_record_row<CreditApplicationRecord>);
}

Result<CreditApplicationRecord> db_credit_application_get(db::Database& db, std::int64_t id) {
  auto guard = TRY(db.conn());
  return select_application(*guard, id);
}

Result<CreditApplicationRecord> db_credit_application_decide(db::Database& db, std::int64_t id,
                                                             const CreditDecisionInput& decision,
                                                             std::optional<std::int64_t> decided_by,
                                                             std::chrono::system_clock::time_point now) {
  if (!is_decision(decision.decision))
    return std::unexpected(db::invalid_parameter_error(fmt::format("invalid decision '{}'", decision.decision)));
  auto guard = TRY(db.conn());
  const auto stamp = utc_timestamp_text(now);
  const auto changed = TRY(db::conn_execute(
      *guard,
      "UPDATE customer_credit_applications SET decision = ?1, decision_reason = ?2, approved_amount_cents = ?3, "
      "approved_term_months = ?4, approved_apr_basis_points = ?5, decided_by = ?6, decided_at = ?7, updated_at = ?7 "
      "WHERE id = ?8",
      {decision.decision, decision.reason, decision.approved_amount_cents, decision.approved_term_months,
       decision.approved_apr_basis_points, decided_by, stamp, id}));
  if (changed == 0) return std::unexpected(db::no_rows_error());
  return select_application(*guard, id);
}

}  // namespace pos::customers
