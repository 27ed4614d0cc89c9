#include "education/first_charge.hpp"

#include "db/statement.hpp"
#include "education/enrollment_billing.hpp"
#include "education/identifiers.hpp"

namespace pos::education {

bool takes_first_charge(std::string_view billing_mode, std::string_view status, std::int64_t net_fee_cents) {
  const bool up_front = billing_mode == "term" || billing_mode == "monthly" || billing_mode == "package";
  return up_front && status == "active" && net_fee_cents >= 1;
}

Result<std::optional<std::string>> insert_first_charge(WriteScope& scope, const FirstCharge& charge) {
  if (!takes_first_charge(charge.billing_mode, charge.status, charge.net_fee_cents))
    return std::optional<std::string>();
  std::string id = new_prefixed_id("edu-charge", scope.context.now);
  TRY(db::conn_execute(scope.connection,
                       "INSERT INTO education_charges(id,student_id,enrollment_id,description,due_date,amount_cents,"
                       "billing_period_key,created_by_user_id,created_by_name,created_at,updated_at) "
                       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?10)",
                       {id, charge.student_id, charge.enrollment_id,
                        make_charge_description(charge.billing_mode, charge.first_due, std::nullopt),
                        format_iso_date(charge.first_due), charge.net_fee_cents, charge.billing_period_key,
                        scope.context.user_id, scope.context.user_name, scope.timestamp}));
  return std::optional<std::string>(std::move(id));
}

}  // namespace pos::education
