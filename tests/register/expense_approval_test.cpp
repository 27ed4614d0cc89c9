// The owner's approval of expense writes: who needs one, what it must match,
// and that it is used once, together with the write.
#include <string>
#include <vector>

#include "history/remote_approvals.hpp"
#include "register/expense_store.hpp"
#include "register/expense_test_support.hpp"

namespace pos::test {
namespace {

// A manager who may ask the owner for expense approvals, under a policy
// that asks for one from 10.00 up.
class ExpenseApprovals : public ExpenseTest {
 protected:
  void SetUp() override {
    ExpenseTest::SetUp();
    set_now(date::year{2026} / 3 / 1);
    exec("UPDATE remote_approval_policies SET enabled = 1, min_amount_cents = 1000 WHERE action = 'expense'");
    manager_ = sign_in("Karim", "manager");
    set_override(manager_.id, "remote_approvals.request", true);
    set_override(manager_.id, "remote_approvals.expenses", true);
  }

  void approve(const std::string& id, std::int64_t cents, const std::string& payload,
               const std::string& type = "expense", std::int64_t user = 0,
               const std::string& expires = "2099-01-01T00:00:00Z", const std::string& status = "approved") {
    const auto hash = history::approval_payload_hash(type, cents, cents, payload);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id +
         "', '" + type + "', " + std::to_string(user ? user : manager_.id) + ", 'Karim', " + std::to_string(cents) +
         ", " + std::to_string(cents) + ", '" + payload + "', '" + hash + "', '" + status +
         "', '2026-01-01T00:00:00Z', '" + expires + "', '2026-01-01T00:00:00Z')");
  }

  std::string status_of(const std::string& id) {
    return text_value("SELECT status FROM remote_approval_requests WHERE id = '" + id + "'");
  }

  std::int64_t expense_count() { return scalar_int("SELECT COUNT(*) FROM expenses"); }

  static std::string with_approval(const std::string& id) { return R"(,"approvalRequestId":")" + id + R"(")"; }

  commands::SessionUser manager_;
};

TEST_F(ExpenseApprovals, AnAddAtOrAboveTheMinimumNeedsAnApprovalForExactlyItsCents) {
  // Below the minimum nobody asks.
  EXPECT_EQ(call_text("add_expense", add_body("small", "9.99")), "1");
  EXPECT_EQ(call_text("add_expense", add_body("E", "10")), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(call_text("add_expense", add_body("E", "10", with_approval(" \\t"))), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(call_text("add_expense", add_body("E", "10", with_approval("unknown"))), "ERR: REMOTE_APPROVAL_INVALID");

  // Requests that do not serve this write: another amount, user, type,
  // state, or one that has expired.
  const auto other = add_user("Someone", "manager");
  approve("for-1000", 1000, "new:1000");
  approve("other-user", 1001, "new:1001", "expense", other);
  approve("other-type", 1001, "new:1001", "cash_out");
  approve("pending", 1001, "new:1001", "expense", 0, "2099-01-01T00:00:00Z", "pending");
  approve("expired", 1001, "new:1001", "expense", 0, "2026-03-01T11:59:59Z");
  for (const std::string id : {"for-1000", "other-user", "other-type", "pending", "expired"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(call_text("add_expense", add_body("E", "10.01", with_approval(id))), "ERR: REMOTE_APPROVAL_INVALID");
  }
  EXPECT_EQ(expense_count(), 1);
  EXPECT_EQ(status_of("for-1000"), "approved");

  EXPECT_EQ(call_text("add_expense", add_body("E", "10", with_approval("for-1000"))), "2");
  EXPECT_EQ(status_of("for-1000"), "consumed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.consumed' AND "
                       "entity_id = 'for-1000' AND user = 'Karim'"),
            1);
  // It served once.
  EXPECT_EQ(call_text("add_expense", add_body("E", "10", with_approval("for-1000"))), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(expense_count(), 2);
}

TEST_F(ExpenseApprovals, AnAdministratorNeedsNoneButEveryoneNeedsThePolicyRow) {
  sign_in("Owner", "admin");
  approve("spare", 5000, "new:5000");
  EXPECT_EQ(call_text("add_expense", add_body("E", "50", with_approval("spare"))), "1");
  EXPECT_EQ(status_of("spare"), "approved");

  // An employee without the approval keys is not asked either.
  sign_in("Lina", "manager");
  EXPECT_EQ(call_text("add_expense", add_body("E2", "50")), "2");

  exec("DELETE FROM remote_approval_policies WHERE action = 'expense'");
  sign_in("Owner2", "admin");
  EXPECT_EQ(call_text("add_expense", add_body("E3", "50")), "ERR: Approval policy was not found");
  EXPECT_EQ(expense_count(), 2);
}

TEST_F(ExpenseApprovals, AnEditsApprovalNamesTheStoredAmountTheNewOneAndTheVersion) {
  exec("INSERT INTO expenses (id, expense_id, date, category, amount, amount_cents, version) VALUES "
       "(7, 'E7', '2026-01-01', 'Rent', 10, 1000, 2)");
  const std::string fields =
      R"("date":"2026-01-01","category":"Rent","description":"","amount":15,"paymentMethod":"cash","recurring":false)";
  approve("by-id", 1500, "id:7:1000:1500");
  approve("by-public", 1500, "public:E7:1000:1500:2");

  // Stored amount changed after the approval was asked for: it no longer matches.
  exec("UPDATE expenses SET amount = 11, amount_cents = 1100");
  EXPECT_EQ(call_text("update_expense", R"({"id":7,)" + fields + with_approval("by-id") + "}"),
            "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(call_text("update_expense", R"({"id":8,)" + fields + with_approval("by-id") + "}"),
            "ERR: Query returned no rows");
  exec("UPDATE expenses SET amount = 10, amount_cents = 1000");
  EXPECT_EQ(call_text("update_expense", R"({"id":7,)" + fields + with_approval("by-id") + "}"), "null");
  EXPECT_EQ(status_of("by-id"), "consumed");

  // A versioned edit that loses the race gives its approval up for good.
  exec("UPDATE expenses SET amount = 10, amount_cents = 1000, version = 3");
  EXPECT_EQ(call_text("update_expense_by_public_id",
                      R"({"expenseId":"E7",)" + fields + R"(,"expectedVersion":2)" + with_approval("by-public") + "}"),
            "ERR: Invalid parameter name: Expense was modified by another session. Please refresh and try again.");
  EXPECT_EQ(status_of("by-public"), "cancelled");
  exec("UPDATE expenses SET version = 2");
  EXPECT_EQ(call_text("update_expense_by_public_id",
                      R"({"expenseId":"E7",)" + fields + R"(,"expectedVersion":2)" + with_approval("by-public") + "}"),
            "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(rows_text("SELECT amount_cents, version FROM expenses"), "1000|2");
}

TEST_F(ExpenseApprovals, AWriteWhoseApprovalCannotBeConsumedIsUndone) {
  // Taken by another till between the claim and the write: no longer executing.
  approve("gone", 2000, "new:2000", "expense", 0, "2099-01-01T00:00:00Z", "cancelled");
  register_shifts::ExpenseFields fields;
  fields.date = "2026-01-01";
  fields.category = "Rent";
  fields.amount = 20.0;
  fields.payment_method = "cash";
  const register_shifts::ApprovalToConsume approval{"gone", "Karim", services_.now()};
  const auto added = register_shifts::add_expense(*db_, "E", fields, std::string("Karim"), approval);
  ASSERT_FALSE(added);
  EXPECT_EQ(added.error().message, "REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(expense_count(), 0);
}

}  // namespace
}  // namespace pos::test
