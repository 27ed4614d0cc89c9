// Cash put into and taken out of a shift's drawer, and the owner's approval
// that a cash-out may need.
#include <gtest/gtest.h>

#include "register/register_test_support.hpp"

namespace pos::test {
namespace {

using json::json_value_to_text;

class ShiftMovements : public RegisterTest {
 protected:
  static std::string movement(const std::string& type, const std::string& amount, const std::string& shift = "S-7",
                              const std::string& extra = "") {
    return R"({"movementId":"m","shiftId":")" + shift + R"(","movementType":")" + type + R"(","amount":)" + amount +
           R"(,"reason":"r","timestamp":"2026-03-01T10:00:00")" + extra + "}";
  }
  std::string status_of(const std::string& request) {
    return text("SELECT status FROM remote_approval_requests WHERE id = '" + request + "'");
  }
};

TEST_F(ShiftMovements, AmountsAreKeptInCentsAndRefusalsWriteNothing) {
  sign_in("Amina", "cashier");
  open_shift("S-7");
  EXPECT_EQ(ok("add_cash_movement", movement("cash_in", "12.345", "S-7", R"(,"user":"Somebody Else")")).get_i64(), 1);
  ok("add_cash_movement", movement("cash_out", "0.005"));
  EXPECT_EQ(text("SELECT group_concat(amount || '/' || amount_cents || '/' || user, ' ') FROM cash_movements"),
            "12.35/1235/Amina 0.01/1/Amina");

  struct Refusal {
    std::string body;
    std::string text;
  };
  const Refusal refusals[] = {
      {movement("cash_in", "0.004"), "Cash movement amount is too small"},
      {movement("cash_in", "0"), "Cash movement amount must be positive"},
      {movement("cash_out", "-5"), "Cash movement amount must be positive"},
      {movement("Cash_In", "-5"), "Unsupported cash movement type"},
      {movement("withdrawal", "5"), "Unsupported cash movement type"},
      {movement("cash_in", "5", "S-404"), "Query returned no rows"},
  };
  for (const auto& r : refusals) EXPECT_EQ(failure("add_cash_movement", r.body), r.text) << r.body;
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cash_movements"), 2);

  // Once the drawer is counted, cash can no longer be moved on that shift.
  ok("close_register_shift",
     R"({"shiftId":"S-7","closedAt":"2026-03-01 18:00:00","closingBalance":100,"closedBy":"x","notes":""})");
  EXPECT_EQ(failure("add_cash_movement", movement("cash_in", "5")), "Invalid parameter name: Register shift S-7 is not open");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cash_movements"), 2);
}

TEST_F(ShiftMovements, ListsAShiftsMovementsInTimestampOrder) {
  sign_in("Amina", "cashier");
  EXPECT_EQ(failure("get_shift_movements", R"({"shiftId":"S-7"})"), "Query returned no rows");
  open_shift("S-7");
  EXPECT_EQ(json_value_to_text(ok("get_shift_movements", R"({"shiftId":"S-7"})")), "[]");
  ok("add_cash_movement", R"({"movementId":"late","shiftId":"S-7","movementType":"cash_in","amount":2,)"
                          R"("reason":"","timestamp":"2024-05-01T10:00:00"})");
  ok("add_cash_movement", R"({"movementId":"early","shiftId":"S-7","movementType":"cash_out","amount":1,)"
                          R"("reason":"coffee","timestamp":"2024-05-01T09:00:00"})");
  // A row of an older version: cents never filled, no user.
  exec("INSERT INTO cash_movements (movement_id, shift_db_id, type, amount, amount_cents, reason, timestamp) "
       "VALUES ('old', 1, 'cash_in', 7.5, 0, '', '2024-05-01T11:00:00')");
  EXPECT_EQ(json_value_to_text(ok("get_shift_movements", R"({"shiftId":"S-7"})")),
            canon(R"([{"id":2,"movement_id":"early","type":"cash_out","amount":1.0,"reason":"coffee",)"
            R"("timestamp":"2024-05-01T09:00:00","user":"Amina"},)"
            R"({"id":1,"movement_id":"late","type":"cash_in","amount":2.0,"reason":"",)"
            R"("timestamp":"2024-05-01T10:00:00","user":"Amina"},)"
            R"({"id":3,"movement_id":"old","type":"cash_in","amount":7.5,"reason":"",)"
            R"("timestamp":"2024-05-01T11:00:00","user":null}])"));
}

TEST_F(ShiftMovements, ACashOutAboveThePolicyNeedsOneApprovalOfItsOwn) {
  exec("UPDATE remote_approval_policies SET enabled = 1, min_amount_cents = 1000 WHERE action = 'cash_out'");
  const auto nadia = sign_in("Nadia", "cashier");
  set_override(nadia.id, "remote_approvals.request", true);
  set_override(nadia.id, "remote_approvals.cash_out", true);
  open_shift("S-7");
  seed_approval("req-1", nadia.id, "cash_out", 2500, "S-7:2500");

  // Below the threshold, and any cash-in, go through without approval; the
  // cash-in leaves the request it was handed alone.
  ok("add_cash_movement", movement("cash_out", "9.99"));
  ok("add_cash_movement", movement("cash_in", "25", "S-7", R"(,"approvalRequestId":"req-1")"));
  EXPECT_EQ(status_of("req-1"), "approved");

  struct Refusal {
    std::string body;
    std::string text;
  };
  const Refusal refusals[] = {
      {movement("cash_out", "25"), "REMOTE_APPROVAL_REQUIRED"},
      {movement("cash_out", "25", "S-7", R"(,"approvalRequestId":"  ")"), "REMOTE_APPROVAL_REQUIRED"},
      {movement("cash_out", "30", "S-7", R"(,"approvalRequestId":"req-1")"), "REMOTE_APPROVAL_INVALID"},
      {movement("cash_out", "25", "S-8", R"(,"approvalRequestId":"req-1")"), "REMOTE_APPROVAL_INVALID"},
      {movement("cash_out", "25", "S-7", R"(,"approvalRequestId":"nope")"), "REMOTE_APPROVAL_INVALID"},
  };
  for (const auto& r : refusals) EXPECT_EQ(failure("add_cash_movement", r.body), r.text) << r.body;
  EXPECT_EQ(status_of("req-1"), "approved");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cash_movements"), 2);

  ok("add_cash_movement", movement("cash_out", "25", "S-7", R"(,"approvalRequestId":"req-1")"));
  EXPECT_EQ(status_of("req-1"), "consumed");
  EXPECT_EQ(text("SELECT user || '/' || entity_id FROM audit_log WHERE action = 'remote_approval.consumed'"),
            "Nadia/req-1");
  EXPECT_EQ(failure("add_cash_movement", movement("cash_out", "25", "S-7", R"(,"approvalRequestId":"req-1")")),
            "REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM cash_movements WHERE type = 'cash_out'"), 2);

  // An approval claimed for a shift that is not there serves no second try.
  seed_approval("req-2", nadia.id, "cash_out", 2500, "S-404:2500");
  EXPECT_EQ(failure("add_cash_movement", movement("cash_out", "25", "S-404", R"(,"approvalRequestId":"req-2")")),
            "Query returned no rows");
  EXPECT_EQ(status_of("req-2"), "cancelled");

  // The approval is another person's: it serves only its requester.
  sign_in("Karim", "admin");
  seed_approval("req-3", nadia.id, "cash_out", 5000, "S-7:5000");
  ok("add_cash_movement", movement("cash_out", "50", "S-7", R"(,"approvalRequestId":"req-3")"));
  EXPECT_EQ(status_of("req-3"), "approved");

  // Without the policy row nobody moves cash out, administrators included.
  exec("DELETE FROM remote_approval_policies WHERE action = 'cash_out'");
  EXPECT_EQ(failure("add_cash_movement", movement("cash_out", "5")), "Approval policy was not found");
}

TEST_F(ShiftMovements, ADisabledPolicyAsksForNoApproval) {
  const auto nadia = sign_in("Nadia", "cashier");
  set_override(nadia.id, "remote_approvals.request", true);
  set_override(nadia.id, "remote_approvals.cash_out", true);
  open_shift("S-7");
  ok("add_cash_movement", movement("cash_out", "500"));
  exec("UPDATE remote_approval_policies SET enabled = 1, min_amount_cents = 0 WHERE action = 'cash_out'");
  EXPECT_EQ(failure("add_cash_movement", movement("cash_out", "0.01")), "REMOTE_APPROVAL_REQUIRED");
}

}  // namespace
}  // namespace pos::test
