#include "education/payment_store.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <set>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "education/payment_rows.hpp"
#include "education/receipt_numbers.hpp"
#include "json/json.hpp"

namespace pos::education {

namespace {

constexpr std::array<std::string_view, 6> kMethods = {"cash", "card", "cheque", "bank_transfer", "mixed", "other"};
constexpr std::size_t kMostAllocations = 100;
constexpr std::size_t kReferenceMaximum = 160;
constexpr std::size_t kReasonMaximum = 500;

// The checks that need no database, in order; answers the allocated total.
Result<std::int64_t> check_payment_fields(const EducationPaymentInput& input) {
  if (input.amount_cents < 1) return refuse("Payment amount must be positive");
  if (input.allocations.empty() || input.allocations.size() > kMostAllocations)
    return refuse("Payment requires 1 to 100 charge allocations");
  if (std::find(kMethods.begin(), kMethods.end(), input.payment_method) == kMethods.end())
    return refuse("Unsupported payment method");
  TRY(limit_text_field(input.reference, "Payment reference", kReferenceMaximum));
  std::int64_t total = 0;
  for (const auto& allocation : input.allocations) {
    if (allocation.amount_cents < 1) return refuse("Allocation amounts must be positive");
    if (__builtin_add_overflow(total, allocation.amount_cents, &total)) return refuse("Payment allocation overflow");
  }
  if (total > input.amount_cents) return refuse("Allocated amount cannot exceed payment amount");
  return total;
}

Result<bool> is_linked(db::Connection& connection, std::string_view student_id, std::string_view guardian_id) {
  auto link = TRY(db::query_optional_row(
      connection, "SELECT 1 FROM education_student_guardians WHERE student_id=?1 AND guardian_id=?2",
      {student_id, guardian_id}, db::read_int64));
  return link.has_value();
}

struct ChargeBalance {
  std::string student_id;
  std::int64_t balance_cents = 0;
  std::string status;
};

// Every allocation names a distinct existing charge of the payer (or of a
// student linked to the paying guardian) with enough open balance.
Result<void> check_allocations(db::Connection& connection, const EducationPaymentInput& input,
                               const std::optional<std::string>& guardian_id) {
  std::set<std::string_view> seen;
  for (const auto& allocation : input.allocations) {
    if (!seen.insert(allocation.charge_id).second) return refuse("Duplicate charge allocation");
    auto charge = TRY(db::query_optional_row(
        connection, "SELECT student_id,amount_cents-paid_cents,status FROM education_charges WHERE id=?1",
        {allocation.charge_id}, [](const db::Row& r) -> Result<ChargeBalance> {
          return ChargeBalance{TRY(r.get_text(0)), TRY(r.get_int64(1)), TRY(r.get_text(2))};
        }));
    if (!charge) return refuse("Charge not found");
    if (guardian_id) {
      if (!TRY(is_linked(connection, charge->student_id, *guardian_id)))
        return refuse("All charges must belong to students linked to the selected guardian");
    } else if (charge->student_id != input.student_id) {
      return refuse("All charges must belong to the selected student");
    }
    if (charge->status == "void" || charge->status == "paid" || allocation.amount_cents > charge->balance_cents)
      return refuse("Allocation exceeds the charge balance");
  }
  return {};
}

int utc_year(std::chrono::system_clock::time_point at) {
  return static_cast<int>(std::chrono::year_month_day{utc_day(at)}.year());
}

}  // namespace

Result<EducationPaymentResult> db_education_post_payment(db::Database& database, const EducationPaymentInput& input,
                                                         const WriteContext& context) {
  const std::int64_t allocated = TRY(check_payment_fields(input));
  const std::string reference(db::trim_unicode(input.reference));
  const IdempotentRequest request{"payment.post", input.idempotency_key, request_hash(input)};

  EducationPaymentResult result;
  return run_education_write<EducationPaymentResult>(
      database, context, request,
      [](db::Connection&, const std::string& stored) -> Result<EducationPaymentResult> {
        auto replayed = read_education_payment_result(stored);
        if (!replayed) return refuse("Stored payment result is invalid");
        return std::move(*replayed);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        auto student = TRY(db::query_optional_row(connection,
                                                  "SELECT 1 FROM education_students WHERE id=?1 AND status<>'archived'",
                                                  {input.student_id}, db::read_int64));
        if (!student) return refuse("Student not found");
        std::optional<std::string> guardian_id;
        if (input.guardian_id) {
          const std::string_view trimmed = db::trim_unicode(*input.guardian_id);
          if (!trimmed.empty()) guardian_id = std::string(trimmed);
        }
        if (guardian_id && !TRY(is_linked(connection, input.student_id, *guardian_id)))
          return refuse("Payer student is not linked to the selected guardian");
        TRY(check_allocations(connection, input, guardian_id));

        result.receipt_number = TRY(take_receipt_number(connection, utc_year(context.now)));
        result.payment_id = new_prefixed_id("edu-payment", context.now);
        result.amount_cents = input.amount_cents;
        result.allocated_cents = allocated;
        result.unallocated_cents = input.amount_cents - allocated;
        result.created_at = scope.timestamp;
        TRY(db::conn_execute(connection,
                             "INSERT INTO education_payments(id,receipt_number,student_id,guardian_id,amount_cents,"
                             "allocated_cents,payment_method,reference,received_by_user_id,received_by_name,"
                             "created_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)",
                             {result.payment_id, result.receipt_number, input.student_id, guardian_id,
                              input.amount_cents, allocated, input.payment_method, reference, context.user_id,
                              context.user_name, scope.timestamp}));
        for (const auto& allocation : input.allocations) {
          TRY(db::conn_execute(connection,
                               "INSERT INTO education_payment_allocations(id,payment_id,charge_id,amount_cents,"
                               "created_at) VALUES (?1,?2,?3,?4,?5)",
                               {new_prefixed_id("edu-allocation", context.now), result.payment_id,
                                allocation.charge_id, allocation.amount_cents, scope.timestamp}));
          TRY(require_one_row(
              TRY(db::conn_execute(connection,
                                   "UPDATE education_charges SET paid_cents=paid_cents+?1,"
                                   "status=CASE WHEN paid_cents+?1=amount_cents THEN 'paid' ELSE 'partially_paid' END,"
                                   "updated_at=?2,version=version+1 WHERE id=?3 AND status IN "
                                   "('open','partially_paid') AND amount_cents-paid_cents>=?1",
                                   {allocation.amount_cents, scope.timestamp, allocation.charge_id})),
              kChargeConflict));
        }

        std::string stored = write_education_result(result);
        const std::string details = json::to_text(json::Value::object({
            {"allocated_cents", json::Value(allocated)},
            {"amount_cents", json::Value(input.amount_cents)},
            {"guardian_id", json::json_value_from_opt_str(guardian_id)},
            {"receipt_number", json::Value(result.receipt_number)},
        }));
        auto audit = education_audit("education.payment.posted", context, details, "education_payment",
                                     result.payment_id, stored);
        audit.severity = "high";
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<EducationPaymentResult> { return result; });
}

Result<std::int64_t> db_education_reverse_payment(db::Database& database, const EducationReversePaymentInput& input,
                                                  const WriteContext& context) {
  const std::string reason = TRY(require_text_field(input.reason, "Reversal reason", kReasonMaximum));
  const IdempotentRequest request{"payment.reverse", input.idempotency_key, request_hash(input)};

  std::int64_t version = 0;
  return run_education_write<std::int64_t>(
      database, context, request,
      stored_version_result,
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        struct Current {
          std::string status;
          std::int64_t version;
        };
        auto current = TRY(db::query_optional_row(
            connection, "SELECT status,version FROM education_payments WHERE id=?1", {input.payment_id},
            [](const db::Row& r) -> Result<Current> { return Current{TRY(r.get_text(0)), TRY(r.get_int64(1))}; }));
        if (!current) return refuse("Payment not found");
        if (current->status != "posted") return refuse("Only posted payments can be reversed");
        if (current->version != input.expected_version) return refuse(kPaymentConflict);

        const auto shares = TRY(db::query_rows(
            connection, "SELECT charge_id,amount_cents FROM education_payment_allocations WHERE payment_id=?1",
            {input.payment_id}, read_payment_allocation_row));
        for (const auto& share : shares) {
          const auto changed = TRY(db::conn_execute(
              connection,
              "UPDATE education_charges SET paid_cents=paid_cents-?1,"
              "status=CASE WHEN paid_cents-?1<=0 THEN 'open' WHEN paid_cents-?1<amount_cents THEN 'partially_paid' "
              "ELSE 'paid' END,updated_at=?2,version=version+1 WHERE id=?3 AND paid_cents>=?1",
              {share.amount_cents, scope.timestamp, share.charge_id}));
          if (changed != 1) return refuse("Charge rollback failed during payment reversal");
        }
        TRY(require_one_row(
            TRY(db::conn_execute(connection,
                                 "UPDATE education_payments SET status='reversed',reversed_at=?1,"
                                 "reversed_by_user_id=?2,reversed_by_name=?3,reversal_reason=?4,version=version+1 "
                                 "WHERE id=?5 AND version=?6 AND status='posted'",
                                 {scope.timestamp, context.user_id, context.user_name, reason, input.payment_id,
                                  input.expected_version})),
            kPaymentConflict));
        version = TRY(db::query_row(connection, "SELECT version FROM education_payments WHERE id=?1",
                                    {input.payment_id}, db::read_int64));

        std::string stored = json::to_text(json::Value::object({
            {"payment_id", json::Value(input.payment_id)},
            {"version", json::Value(version)},
        }));
        const std::string details = json::to_text(json::Value::object({
            {"allocation_count", json::Value(static_cast<std::int64_t>(shares.size()))},
            {"reason", json::Value(reason)},
        }));
        auto audit = education_audit("education.payment.reversed", context, details, "education_payment",
                                     input.payment_id, stored);
        audit.severity = "high";
        return WriteEffects{std::move(stored), std::move(audit)};
      },
      [&](db::Connection&) -> Result<std::int64_t> { return version; });
}

}  // namespace pos::education
