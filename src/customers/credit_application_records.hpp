// A customer's application to buy on instalments, and the shop's decision on
// it. Money in cents, terms in months, the rate in basis points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::customers {

struct CreditApplicationInput {
  std::string customer_name;
  std::string customer_phone;
  std::optional<std::string> customer_id_number;
  std::optional<std::string> customer_address;
  std::optional<std::string> employer;
  std::int64_t monthly_income_cents = 0;
  std::int64_t monthly_expenses_cents = 0;
  std::int64_t existing_debts_cents = 0;  // monthly payments on debts already owed
  std::int64_t requested_amount_cents = 0;
  std::int32_t requested_term_months = 0;
  std::optional<std::string> product_summary;
  std::optional<std::string> guarantor_name;
  std::optional<std::string> guarantor_phone;
  std::optional<std::string> guarantor_id_number;
  std::optional<std::string> document_paths;
  std::optional<std::int64_t> created_by;  // read but not trusted: the signed-in user is stored
};
POS_RECORD(CreditApplicationInput, "CreditApplicationInput",
           field("customer_name", &CreditApplicationInput::customer_name, required),
           field("customer_phone", &CreditApplicationInput::customer_phone, default_value),
           field("customer_id_number", &CreditApplicationInput::customer_id_number, default_value),
           field("customer_address", &CreditApplicationInput::customer_address, default_value),
           field("employer", &CreditApplicationInput::employer, default_value),
           field("monthly_income_cents", &CreditApplicationInput::monthly_income_cents, default_value),
           field("monthly_expenses_cents", &CreditApplicationInput::monthly_expenses_cents, default_value),
           field("existing_debts_cents", &CreditApplicationInput::existing_debts_cents, default_value),
           field("requested_amount_cents", &CreditApplicationInput::requested_amount_cents, required),
           field("requested_term_months", &CreditApplicationInput::requested_term_months, required),
           field("product_summary", &CreditApplicationInput::product_summary, default_value),
           field("guarantor_name", &CreditApplicationInput::guarantor_name, default_value),
           field("guarantor_phone", &CreditApplicationInput::guarantor_phone, default_value),
           field("guarantor_id_number", &CreditApplicationInput::guarantor_id_number, default_value),
           field("document_paths", &CreditApplicationInput::document_paths, default_value),
           field("created_by", &CreditApplicationInput::created_by, default_value));

struct CreditDecisionInput {
  std::string decision;  // "pending", "needs_more_info", "approved" or "rejected"
  std::optional<std::string> reason;
  std::optional<std::int64_t> approved_amount_cents;
  std::optional<std::int32_t> approved_term_months;
  std::optional<std::int32_t> approved_apr_basis_points;
  std::optional<std::int64_t> decided_by;  // read but not trusted: the signed-in user is stored
};
POS_RECORD(CreditDecisionInput, "CreditDecisionInput",
           field("decision", &CreditDecisionInput::decision, required),
           field("reason", &CreditDecisionInput::reason, default_value),
           field("approved_amount_cents", &CreditDecisionInput::approved_amount_cents, default_value),
           field("approved_term_months", &CreditDecisionInput::approved_term_months, default_value),
           field("approved_apr_basis_points", &CreditDecisionInput::approved_apr_basis_points, default_value),
           field("decided_by", &CreditDecisionInput::decided_by, default_value));

// One row of `customer_credit_applications`, its columns in table order.
struct CreditApplicationRecord {
  std::optional<std::int64_t> id;
  std::string application_number;
  std::string customer_name;
  std::string customer_phone;
  std::optional<std::string> customer_id_number;
  std::optional<std::string> customer_address;
  std::optional<std::string> employer;
  std::int64_t monthly_income_cents = 0;
  std::int64_t monthly_expenses_cents = 0;
  std::int64_t existing_debts_cents = 0;
  std::int64_t requested_amount_cents = 0;
  std::int32_t requested_term_months = 0;
  std::optional<std::string> product_summary;
  std::optional<std::string> guarantor_name;
  std::optional<std::string> guarantor_phone;
  std::optional<std::string> guarantor_id_number;
  std::optional<std::string> document_paths;
  std::optional<std::int32_t> risk_score;
  std::string decision;
  std::optional<std::string> decision_reason;
  std::optional<std::int64_t> approved_amount_cents;
  std::optional<std::int32_t> approved_term_months;
  std::optional<std::int32_t> approved_apr_basis_points;
  std::optional<std::int64_t> decided_by;
  std::optional<std::string> decided_at;
  std::optional<std::int64_t> installment_plan_id;
  std::optional<std::int64_t> created_by;
  std::optional<std::string> created_at;
  std::optional<std::string> updated_at;
};
POS_RECORD(CreditApplicationRecord, "CreditApplicationRecord",
           field("id", &CreditApplicationRecord::id, optional),
           field("application_number", &CreditApplicationRecord::application_number, required),
           field("customer_name", &CreditApplicationRecord::customer_name, required),
           field("customer_phone", &CreditApplicationRecord::customer_phone, required),
           field("customer_id_number", &CreditApplicationRecord::customer_id_number, optional),
           field("customer_address", &CreditApplicationRecord::customer_address, optional),
           field("employer", &CreditApplicationRecord::employer, optional),
           field("monthly_income_cents", &CreditApplicationRecord::monthly_income_cents, required),
           field("monthly_expenses_cents", &CreditApplicationRecord::monthly_expenses_cents, required),
           field("existing_debts_cents", &CreditApplicationRecord::existing_debts_cents, required),
           field("requested_amount_cents", &CreditApplicationRecord::requested_amount_cents, required),
           field("requested_term_months", &CreditApplicationRecord::requested_term_months, required),
           field("product_summary", &CreditApplicationRecord::product_summary, optional),
           field("guarantor_name", &CreditApplicationRecord::guarantor_name, optional),
           field("guarantor_phone", &CreditApplicationRecord::guarantor_phone, optional),
           field("guarantor_id_number", &CreditApplicationRecord::guarantor_id_number, optional),
           field("document_paths", &CreditApplicationRecord::document_paths, optional),
           field("risk_score", &CreditApplicationRecord::risk_score, optional),
           field("decision", &CreditApplicationRecord::decision, required),
           field("decision_reason", &CreditApplicationRecord::decision_reason, optional),
           field("approved_amount_cents", &CreditApplicationRecord::approved_amount_cents, optional),
           field("approved_term_months", &CreditApplicationRecord::approved_term_months, optional),
           field("approved_apr_basis_points", &CreditApplicationRecord::approved_apr_basis_points, optional),
           field("decided_by", &CreditApplicationRecord::decided_by, optional),
           field("decided_at", &CreditApplicationRecord::decided_at, optional),
           field("installment_plan_id", &CreditApplicationRecord::installment_plan_id, optional),
           field("created_by", &CreditApplicationRecord::created_by, optional),
           field("created_at", &CreditApplicationRecord::created_at, optional),
           field("updated_at", &CreditApplicationRecord::updated_at, optional));

}  // namespace pos::customers
