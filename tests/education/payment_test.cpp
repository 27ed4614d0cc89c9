// Payments: the posting's refusals, allocations and charge states, receipt
// numbers by UTC year, a late conflict, replays, reversal, and the payment
// list and detail.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "charge_test_support.hpp"
#include "education/payment_queries.hpp"
#include "education/receipt_numbers.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationPayments : public test::MoneyTest {
 protected:
  EducationPaymentInput input(const std::string& student, std::int64_t amount,
                              std::vector<EducationPaymentAllocationInput> allocations) {
    EducationPaymentInput in;
    in.student_id = student;
    in.amount_cents = amount;
    in.payment_method = "cash";
    in.allocations = std::move(allocations);
    in.idempotency_key = key();
    return in;
  }
  Result<std::int64_t> reverse(const std::string& payment, std::int64_t version,
                               const std::string& reason = "Cheque bounced",
                               std::optional<std::string> with_key = std::nullopt) {
    return db_education_reverse_payment(
        database(), EducationReversePaymentInput{payment, reason, version, with_key.value_or(key())}, actor());
  }
  std::int64_t next_receipt(int year) {
    return scalar_int("SELECT COALESCE((SELECT next_number FROM education_receipt_sequences WHERE year=" +
                      std::to_string(year) + "),0)");
  }
};

TEST_F(EducationPayments, RefusedPostingsChangeNothingAndUseNoReceiptNumber) {
  const std::string payer = seed_student("Payer");
  const std::string sibling = seed_student("Sibling");
  const std::string stranger = seed_student("Stranger");
  const std::string archived = seed_student("Archived", "archived");
  const std::string guardian = seed_guardian("Mother", {payer, sibling});
  const std::string lone_guardian = seed_guardian("Aunt", {stranger}, false);
  const std::string open = seed_charge(payer, 5000, "2025-03-01");
  const std::string second = seed_charge(payer, 5000, "2025-03-01");
  const std::string void_charge = seed_charge(payer, 5000, "2025-03-01", std::nullopt, std::nullopt, "void");
  const std::string paid = seed_charge(payer, 5000, "2025-03-01", std::nullopt, std::nullopt, "paid", 5000);
  const std::string part = seed_charge(payer, 5000, "2025-03-01", std::nullopt, std::nullopt, "partially_paid", 4000);
  const std::string strangers = seed_charge(stranger, 5000, "2025-03-01");
  const std::string siblings = seed_charge(sibling, 5000, "2025-03-01");
  ASSERT_TRUE(pay(payer, 100, {{second, 100}}));  // the year's sequence exists already
  const std::int64_t sequence = next_receipt(2025);
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();

  struct Case {
    std::string message;
    std::function<void(EducationPaymentInput&)> change;
  };
  const std::vector<Case> cases = {
      {"Payment amount must be positive", [](auto& in) { in.amount_cents = 0; }},
      {"Payment requires 1 to 100 charge allocations", [](auto& in) { in.allocations.clear(); }},
      {"Payment requires 1 to 100 charge allocations",
       [&](auto& in) { in.allocations.assign(101, EducationPaymentAllocationInput{open, 1}); }},
      {"Unsupported payment method", [](auto& in) { in.payment_method = "Cash"; }},
      {"Unsupported payment method", [](auto& in) { in.payment_method = " cash"; }},
      {"Payment reference is too long", [](auto& in) { in.reference = std::string(161, 'r'); }},
      {"Allocation amounts must be positive", [&](auto& in) { in.allocations = {{open, 10}, {second, 0}}; }},
      {"Payment allocation overflow",
       [&](auto& in) {
         in.amount_cents = max;
         in.allocations = {{open, max}, {second, 1}};
       }},
      {"Allocated amount cannot exceed payment amount",
       [&](auto& in) {
         in.amount_cents = 4000;
         in.allocations = {{open, 2500}, {second, 1501}};
       }},
      {"Idempotency key is required", [](auto& in) { in.idempotency_key = "  "; }},
      {"Student not found", [&](auto& in) { in.student_id = archived; }},
      {"Student not found", [](auto& in) { in.student_id = "edu-student-missing"; }},
      {"Payer student is not linked to the selected guardian", [&](auto& in) { in.guardian_id = lone_guardian; }},
      {"Duplicate charge allocation", [&](auto& in) { in.allocations = {{open, 10}, {open, 10}}; }},
      {"Charge not found", [&](auto& in) { in.allocations = {{open, 10}, {"edu-charge-missing", 10}}; }},
      {"All charges must belong to the selected student", [&](auto& in) { in.allocations = {{siblings, 10}}; }},
      {"All charges must belong to the selected student",
       [&](auto& in) {
         in.guardian_id = "   ";
         in.allocations = {{siblings, 10}};
       }},
      {"All charges must belong to students linked to the selected guardian",
       [&](auto& in) {
         in.guardian_id = guardian;
         in.allocations = {{siblings, 10}, {strangers, 10}};
       }},
      {"Allocation exceeds the charge balance", [&](auto& in) { in.allocations = {{void_charge, 10}}; }},
      {"Allocation exceeds the charge balance", [&](auto& in) { in.allocations = {{paid, 10}}; }},
      {"Allocation exceeds the charge balance", [&](auto& in) { in.allocations = {{open, 10}, {part, 1001}}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto in = input(payer, 10000, {{open, 2500}});
    c.change(in);
    EXPECT_EQ(failure_of(db_education_post_payment(database(), in, actor())), refusal(c.message));
  }
  EXPECT_EQ(next_receipt(2025), sequence);
  EXPECT_EQ(count("education_payments"), 1);
  EXPECT_EQ(count("education_payment_allocations"), 1);
  EXPECT_EQ(paid_of(open), 0);
  EXPECT_EQ(paid_of(part), 4000);
  EXPECT_EQ(audit_rows("education.payment.posted"), 1);
}

TEST_F(EducationPayments, PostingSpreadsTheAmountAndMovesEachCharge) {
  const std::string payer = seed_student("Payer");
  const std::string sibling = seed_student("Sibling");
  const std::string guardian = seed_guardian("Mother", {payer, sibling});
  const std::string whole = seed_charge(payer, 3000, "2025-02-01");
  const std::string part = seed_charge(payer, 5000, "2025-03-01", std::nullopt, std::nullopt, "partially_paid", 1000);
  const std::string siblings = seed_charge(sibling, 2000, "2025-03-01");

  auto in = input(payer, 10000, {{whole, 3000}, {part, 1500}, {siblings, 2000}});
  in.guardian_id = "  " + guardian + " ";
  in.payment_method = "bank_transfer";
  const std::string accented = [] {
    std::string out;
    for (int i = 0; i < 160; ++i) out += "é";
    return out;
  }();
  in.reference = "  " + accented + "  ";
  auto posted = db_education_post_payment(database(), in, actor());
  ASSERT_TRUE(posted) << posted.error().message;
  EXPECT_EQ(posted->payment_id.rfind("edu-payment-", 0), 0u);
  EXPECT_EQ(posted->receipt_number, "EDU-2025-000001");
  EXPECT_EQ(posted->amount_cents, 10000);
  EXPECT_EQ(posted->allocated_cents, 6500);
  EXPECT_EQ(posted->unallocated_cents, 3500);
  EXPECT_EQ(posted->created_at, "2025-03-04T09:15:02.123+00:00");

  struct Expected {
    std::string charge;
    std::int64_t paid;
    const char* status;
  };
  for (const auto& e : {Expected{whole, 3000, "paid"}, Expected{part, 2500, "partially_paid"},
                        Expected{siblings, 2000, "paid"}}) {
    SCOPED_TRACE(e.charge);
    EXPECT_EQ(paid_of(e.charge), e.paid);
    EXPECT_EQ(status_of(e.charge), e.status);
    EXPECT_EQ(column("education_charges", "version", e.charge), "2");
    EXPECT_EQ(column("education_charges", "updated_at", e.charge), posted->created_at);
  }
  const std::string& id = posted->payment_id;
  EXPECT_EQ(column("education_payments", "guardian_id", id), guardian);
  EXPECT_EQ(column("education_payments", "reference", id), accented);
  EXPECT_EQ(column("education_payments", "amount_cents", id), "10000");
  EXPECT_EQ(column("education_payments", "status", id), "posted");
  EXPECT_EQ(column("education_payments", "received_by_user_id", id), std::to_string(user_id_));
  EXPECT_EQ(text("SELECT details || ' ' || severity FROM audit_log WHERE action='education.payment.posted'"),
            "{\"allocated_cents\":6500,\"amount_cents\":10000,\"guardian_id\":\"" + guardian +
                "\",\"receipt_number\":\"EDU-2025-000001\"} high");

  // The same request answers the first result even once the student is archived.
  exec("UPDATE education_students SET status='archived' WHERE id='" + payer + "'");
  auto replayed = db_education_post_payment(database(), in, actor());
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(*replayed, *posted);
  EXPECT_EQ(count("education_payments"), 1);
  EXPECT_EQ(next_receipt(2025), 2);
  in.amount_cents = 10001;
  EXPECT_EQ(failure_of(db_education_post_payment(database(), in, actor())),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));

  // A blank reference is stored empty; without a guardian the payer's own charge.
  exec("UPDATE education_students SET status='active' WHERE id='" + payer + "'");
  auto plain = input(payer, 2500, {{part, 2500}});
  plain.reference = "   ";
  auto second = db_education_post_payment(database(), plain, actor());
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->receipt_number, "EDU-2025-000002");
  EXPECT_EQ(second->unallocated_cents, 0);
  EXPECT_EQ(status_of(part), "paid");
  EXPECT_EQ(column("education_payments", "reference", second->payment_id), "");
  EXPECT_EQ(column("education_payments", "guardian_id", second->payment_id), "<null>");
}

TEST_F(EducationPayments, ReceiptNumbersRestartEachUtcYearAndWidenPastAMillion) {
  const std::string payer = seed_student("Payer");
  std::vector<std::string> charges;
  for (int i = 0; i < 4; ++i) charges.push_back(seed_charge(payer, 1000, "2025-12-01"));
  set_local_zone("Pacific/Kiritimati");  // already 2026 locally: the UTC year counts

  pin_clock(utc(2025, 12, 31, 23, 59, 58));
  auto first = pay(payer, 100, {{charges[0], 100}});
  auto second = pay(payer, 100, {{charges[1], 100}});
  pin_clock(utc(2026, 1, 1, 0, 0, 1));
  auto new_year = pay(payer, 100, {{charges[2], 100}});
  ASSERT_TRUE(first && second && new_year);
  EXPECT_EQ(first->receipt_number, "EDU-2025-000001");
  EXPECT_EQ(second->receipt_number, "EDU-2025-000002");
  EXPECT_EQ(new_year->receipt_number, "EDU-2026-000001");
  EXPECT_EQ(next_receipt(2025), 3);
  EXPECT_EQ(next_receipt(2026), 2);

  exec("UPDATE education_receipt_sequences SET next_number=1000000 WHERE year=2026");
  auto wide = pay(payer, 100, {{charges[3], 100}});
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->receipt_number, "EDU-2026-1000000");
  EXPECT_EQ(format_receipt_number(2027, 42), "EDU-2027-000042");
}

TEST_F(EducationPayments, ALateChargeConflictRollsBackTheWholePostingAndItsNumber) {
  const std::string payer = seed_student("Payer");
  const std::string first = seed_charge(payer, 3000, "2025-03-01");
  const std::string last = seed_charge(payer, 3000, "2025-03-01");
  // The last charge's guarded update finds no row, as if it changed meanwhile.
  exec("CREATE TRIGGER hold_last BEFORE UPDATE ON education_charges WHEN OLD.id='" + last +
       "' BEGIN SELECT RAISE(IGNORE); END");
  EXPECT_EQ(failure_of(pay(payer, 6000, {{first, 3000}, {last, 3000}})), refusal("EDUCATION_CHARGE_CONFLICT"));
  EXPECT_EQ(paid_of(first), 0);
  EXPECT_EQ(status_of(first), "open");
  EXPECT_EQ(count("education_payments"), 0);
  EXPECT_EQ(count("education_payment_allocations"), 0);
  EXPECT_EQ(count("education_receipt_sequences"), 0);
  EXPECT_EQ(count("education_idempotency_operations"), 0);
  EXPECT_EQ(audit_rows("education.payment.posted"), 0);

  exec("DROP TRIGGER hold_last");
  auto posted = pay(payer, 6000, {{first, 3000}, {last, 3000}});
  ASSERT_TRUE(posted) << posted.error().message;
  EXPECT_EQ(posted->receipt_number, "EDU-2025-000001");
}

TEST_F(EducationPayments, ReversingOneOfTwoPaymentsLeavesTheOtherOnTheCharge) {
  const std::string payer = seed_student("Payer");
  const std::string charge = seed_charge(payer, 10000, "2025-03-01");
  const std::string other = seed_charge(payer, 2000, "2025-03-01");
  auto a = pay(payer, 5000, {{charge, 3000}, {other, 2000}});
  auto b = pay(payer, 2000, {{charge, 2000}});
  ASSERT_TRUE(a && b);
  EXPECT_EQ(paid_of(charge), 5000);

  EXPECT_EQ(failure_of(reverse(a->payment_id, 1, "  ")), refusal("Reversal reason is required"));
  EXPECT_EQ(failure_of(reverse(a->payment_id, 1, std::string(501, 'r'))), refusal("Reversal reason is too long"));
  EXPECT_EQ(failure_of(reverse("edu-payment-missing", 1)), refusal("Payment not found"));
  EXPECT_EQ(failure_of(reverse(a->payment_id, 0)), refusal("EDUCATION_PAYMENT_CONFLICT"));
  EXPECT_EQ(column("education_payments", "status", a->payment_id), "posted");

  pin_clock(utc(2025, 3, 5, 10));
  const std::string reason(500, 'r');
  auto reversed = reverse(a->payment_id, 1, " " + reason + " ", "reverse-a");
  ASSERT_TRUE(reversed) << reversed.error().message;
  EXPECT_EQ(*reversed, 2);
  EXPECT_EQ(paid_of(charge), 2000);
  EXPECT_EQ(status_of(charge), "partially_paid");
  EXPECT_EQ(paid_of(other), 0);
  EXPECT_EQ(status_of(other), "open");
  EXPECT_EQ(column("education_charges", "updated_at", charge), "2025-03-05T10:00:00+00:00");
  const std::string& id = a->payment_id;
  EXPECT_EQ(column("education_payments", "status", id), "reversed");
  EXPECT_EQ(column("education_payments", "receipt_number", id), "EDU-2025-000001");
  EXPECT_EQ(column("education_payments", "amount_cents", id), "5000");
  EXPECT_EQ(column("education_payments", "allocated_cents", id), "5000");
  EXPECT_EQ(column("education_payments", "reversal_reason", id), reason);
  EXPECT_EQ(column("education_payments", "reversed_at", id), "2025-03-05T10:00:00+00:00");
  EXPECT_EQ(column("education_payments", "reversed_by_name", id), user_name_);
  EXPECT_EQ(column("education_payments", "reversed_by_user_id", id), std::to_string(user_id_));
  EXPECT_EQ(count("education_payment_allocations"), 3);
  EXPECT_EQ(text("SELECT details || ' ' || new_value || ' ' || severity FROM audit_log WHERE "
                 "action='education.payment.reversed'"),
            "{\"allocation_count\":2,\"reason\":\"" + reason + "\"} {\"payment_id\":\"" + id +
                "\",\"version\":2} high");

  // The replay answers the same version; a new request finds it reversed.
  auto replayed = reverse(a->payment_id, 1, " " + reason + " ", "reverse-a");
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, 2);
  EXPECT_EQ(paid_of(charge), 2000);
  EXPECT_EQ(failure_of(reverse(a->payment_id, 2)), refusal("Only posted payments can be reversed"));
  EXPECT_EQ(audit_rows("education.payment.reversed"), 1);

  // A charge holding less than the share to take back stops the reversal.
  exec("UPDATE education_charges SET paid_cents=1000 WHERE id='" + charge + "'");
  EXPECT_EQ(failure_of(reverse(b->payment_id, 1)), refusal("Charge rollback failed during payment reversal"));
  EXPECT_EQ(column("education_payments", "status", b->payment_id), "posted");
  exec("UPDATE education_charges SET paid_cents=2000 WHERE id='" + charge + "'");
  ASSERT_TRUE(reverse(b->payment_id, 1));
  EXPECT_EQ(paid_of(charge), 0);
  EXPECT_EQ(status_of(charge), "open");

  // Nothing is paid on it any more, so it can be voided; the next receipt
  // still takes the next number.
  auto voided = db_education_void_charge(database(), EducationVoidChargeInput{charge, "Dropped", 5, key()}, actor());
  ASSERT_TRUE(voided) << voided.error().message;
  auto next = pay(payer, 100, {{other, 100}});
  ASSERT_TRUE(next);
  EXPECT_EQ(next->receipt_number, "EDU-2025-000003");
}

TEST_F(EducationPayments, DetailListsAllocationsAsPostedAndTheListFiltersNewestFirst) {
  const std::string amina = seed_student("Amina");
  const std::string omar = seed_student("Omar");
  std::vector<EducationPaymentAllocationInput> shares;
  for (int i = 0; i < 6; ++i) {
    const std::string charge = seed_charge(amina, 1000, "2025-03-01", std::nullopt, std::nullopt, "open", 0,
                                           "Fee " + std::to_string(i));
    shares.push_back({charge, 100 + i});
  }
  auto detail_input = input(amina, 5000, shares);
  detail_input.reference = "CHQ-9";
  detail_input.payment_method = "cheque";
  auto posted = db_education_post_payment(database(), detail_input, actor());
  ASSERT_TRUE(posted) << posted.error().message;

  auto got = db_education_get_payment(database(), posted->payment_id);
  ASSERT_TRUE(got) << got.error().message;
  ASSERT_TRUE(got->has_value());
  const auto& payment = **got;
  EXPECT_EQ(payment.receipt_number, "EDU-2025-000001");
  EXPECT_EQ(payment.student_name, "Amina");
  EXPECT_EQ(payment.reference, "CHQ-9");
  EXPECT_EQ(payment.payment_method, "cheque");
  EXPECT_EQ(payment.received_by_name, user_name_);
  EXPECT_EQ(payment.allocated_cents, 615);
  ASSERT_EQ(payment.allocations.size(), shares.size());
  for (std::size_t i = 0; i < shares.size(); ++i) {
    EXPECT_EQ(payment.allocations[i].charge_id, shares[i].charge_id);
    EXPECT_EQ(payment.allocations[i].description, "Fee " + std::to_string(i));
    EXPECT_EQ(payment.allocations[i].amount_cents, shares[i].amount_cents);
  }
  ASSERT_TRUE(reverse(posted->payment_id, 1));
  auto after = db_education_get_payment(database(), posted->payment_id);
  ASSERT_TRUE(after && after->has_value());
  EXPECT_EQ((*after)->status, "reversed");
  EXPECT_EQ((*after)->version, 2);
  EXPECT_EQ((*after)->allocations.size(), 6u);
  auto missing = db_education_get_payment(database(), "edu-payment-missing");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->has_value());

  const std::string omars = seed_charge(omar, 9000, "2025-03-01");
  pin_clock(utc(2025, 3, 6, 8));
  auto later = pay(omar, 100, {{omars, 100}});
  auto same_instant = pay(omar, 100, {{omars, 100}});
  pin_clock(utc(2026, 1, 2, 8));
  auto next_year = pay(omar, 100, {{omars, 100}});
  ASSERT_TRUE(later && same_instant && next_year);
  const auto [first_of_pair, second_of_pair] = std::minmax(later->payment_id, same_instant->payment_id);

  struct Case {
    std::optional<std::string> search, status;
    std::int64_t limit;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, 100, {next_year->payment_id, second_of_pair, first_of_pair, posted->payment_id}},
      {std::nullopt, std::nullopt, 0, {next_year->payment_id}},
      {std::nullopt, std::nullopt, -5, {next_year->payment_id}},
      {std::string("edu-2025"), std::nullopt, 500, {second_of_pair, first_of_pair, posted->payment_id}},
      {std::string(" OMAR "), std::string(" posted "), 100, {next_year->payment_id, second_of_pair, first_of_pair}},
      {std::nullopt, std::string("reversed"), 100, {posted->payment_id}},
      {std::nullopt, std::string("REVERSED"), 100, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search.value_or("-") + "/" + c.status.value_or("-") + "/" + std::to_string(c.limit));
    auto list = db_education_list_payments(database(), c.search, c.status, c.limit);
    ASSERT_TRUE(list) << list.error().message;
    std::vector<std::string> ids;
    for (const auto& p : *list) ids.push_back(p.id);
    EXPECT_EQ(ids, c.ids);
  }
  auto list = db_education_list_payments(database(), std::string("EDU-2026"), std::nullopt, 10);
  ASSERT_TRUE(list && list->size() == 1);
  const auto& summary = list->front();
  EXPECT_EQ(summary.receipt_number, "EDU-2026-000001");
  EXPECT_EQ(summary.student_name, "Omar");
  EXPECT_EQ(summary.amount_cents, 100);
  EXPECT_EQ(summary.allocated_cents, 100);
  EXPECT_EQ(summary.created_at, "2026-01-02T08:00:00+00:00");
  EXPECT_EQ(summary.version, 1);
}

}  // namespace
}  // namespace pos::education
