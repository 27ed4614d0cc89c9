// Opening, changing, listing and closing credit accounts, and the owner's
// approval that adjustments and the closing of an account with a balance
// may need.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "customers/customer_commands.hpp"
#include "customers/store_credit_store.hpp"
#include "history/remote_approvals.hpp"

namespace pos::customers {
namespace {

class StoreCreditCommands : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_store_credit_commands(table);
    start(std::move(table));
  }

  std::string call_text(const std::string& name, const std::string& body = "{}") {
    const auto answer = call(name, body);
    if (!answer.result) return "<no answer>";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  std::string text_value(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_optional_text);
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value ? value->value_or("<null>") : "<error>";
  }

  std::string create(const std::string& customer, double limit) {
    return call_text("create_credit", R"({"customerId":")" + customer +
                                          R"(","customerName":"Amal","customerPhone":"0600","creditLimit":)" +
                                          std::to_string(limit) + R"(,"notes":"new"})");
  }

  std::string post(const std::string& command, std::int64_t credit_id, const std::string& type,
                   const std::string& amount, const std::string& extra = "") {
    return call_text(command, R"({"creditId":)" + std::to_string(credit_id) + R"(,"amount":)" + amount +
                                  R"(,"txType":")" + type + R"(","reference":"","notes":"")" + extra + "}");
  }

  std::int64_t balance_cents(std::int64_t id) {
    return scalar_int("SELECT current_balance_cents FROM customer_credits WHERE id = " + std::to_string(id));
  }
};

TEST_F(StoreCreditCommands, OpensChangesAndListsAccounts) {
  sign_in("Salma", "admin");
  EXPECT_EQ(create("C-1", 500), "1");
  // A second account of the same customer is not refused.
  EXPECT_EQ(create("C-1", 0), "2");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credits WHERE customer_id = 'C-1' AND status = 'active' "
                       "AND current_balance_cents = 0 AND notes = 'new' AND customer_phone = '0600'"),
            2);
  EXPECT_EQ(scalar_int("SELECT credit_limit_cents FROM customer_credits WHERE id = 1"), 50000);

  EXPECT_EQ(call_text("update_credit", R"({"id":2,"creditLimit":12.345,"status":"suspended","notes":"late"})"), "null");
  EXPECT_EQ(scalar_int("SELECT credit_limit_cents FROM customer_credits WHERE id = 2"), 1235);
  EXPECT_EQ(text_value("SELECT CAST(credit_limit AS TEXT) FROM customer_credits WHERE id = 2"), "12.345");
  // The local time of the change; the creation's stamp is the database's.
  EXPECT_NE(text_value("SELECT updated_at FROM customer_credits WHERE id = 2"),
            text_value("SELECT created_at FROM customer_credits WHERE id = 2"));
  // A change that meets no account says so.
  EXPECT_EQ(call_text("update_credit", R"({"id":99,"creditLimit":1,"status":"active","notes":""})"),
            "ERR: Query returned no rows");

  const auto all = call_text("get_all_credits");
  const auto created_at = text_value("SELECT created_at FROM customer_credits WHERE id = 2");
  const auto updated_at = text_value("SELECT updated_at FROM customer_credits WHERE id = 2");
  EXPECT_NE(all.find(R"({"created_at":")" + created_at +
                R"(","credit_limit":12.35,"current_balance":0.0,"customer_id":"C-1","customer_name":"Amal",)"
                R"("customer_phone":"0600","id":2,"notes":"late","status":"suspended","updated_at":")" +
                updated_at + R"("})"),
            std::string::npos)
      << all;

  // The checkout's pick: the active account before a suspended or closed one.
  EXPECT_NE(call_text("get_credit_by_customer", R"({"customerId":"C-1"})").find(R"("id":1,)"), std::string::npos);
  EXPECT_EQ(call_text("get_credit_by_customer", R"({"customerId":"nobody"})"), "null");
  EXPECT_EQ(call_text("get_credit_transactions", R"({"creditId":99})"), "[]");

  // Rows with NULL texts, written by older programs, still list.
  exec("INSERT INTO customer_credits (customer_id, customer_name, customer_phone, notes, created_at, updated_at) "
       "VALUES ('C-2', 'Old', NULL, NULL, NULL, NULL)");
  exec("INSERT INTO credit_transactions (credit_id, amount, amount_cents, type, reference, notes, created_at) "
       "VALUES (3, 2.5, 250, 'charge', NULL, NULL, NULL)");
  EXPECT_NE(call_text("get_all_credits").find(R"("customer_phone":"","id":3,"notes":"")"), std::string::npos);
  EXPECT_EQ(call_text("get_credit_transactions", R"({"creditId":3})"),
            R"([{"amount":2.5,"created_at":"","credit_id":3,"id":1,"notes":"","recorded_by":"","reference":"",)"
            R"("sale_id":null,"type":"charge"}])");
}

TEST_F(StoreCreditCommands, EveryCommandNeedsTheCreditPaymentKey) {
  const auto cashier = sign_in("Karim", "cashier");
  set_override(cashier.id, "checkout.credit_payment", false);
  const std::pair<const char*, const char*> calls[] = {
      {"create_credit", R"({"customerId":"C","customerName":"A","customerPhone":"","creditLimit":0,"notes":""})"},
      {"update_credit", R"({"id":1,"creditLimit":0,"status":"active","notes":""})"},
      {"delete_credit", R"({"id":1})"},
      {"get_all_credits", "{}"},
      {"get_credit_by_customer", R"({"customerId":"C"})"},
      {"get_credit_transactions", R"({"creditId":1})"},
      {"add_credit_transaction", R"({"creditId":1,"amount":1,"txType":"charge","reference":"","notes":""})"},
      {"apply_credit_transaction", R"({"creditId":1,"amount":1,"txType":"charge","reference":"","notes":""})"},
  };
  for (const auto& [name, body] : calls) EXPECT_EQ(call_text(name, body), "ERR: Permission denied: checkout.credit_payment") << name;
  EXPECT_EQ(denied_rows(), 8);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM customer_credits"), 0);
}

TEST_F(StoreCreditCommands, ClosingKeepsTheLedgerAndIsAudited) {
  sign_in("Salma", "admin");
  create("C-1", 0);
  post("apply_credit_transaction", 1, "charge", "30");
  post("apply_credit_transaction", 1, "payment", "-30");
  // Even with a policy in force, a settled account asks for no approval.
  exec("UPDATE remote_approval_policies SET enabled = 1 WHERE action = 'credit_adjustment'");

  EXPECT_EQ(call_text("delete_credit", R"({"id":1,"approvalRequestId":"unused"})"), "null");
  EXPECT_EQ(text_value("SELECT status FROM customer_credits WHERE id = 1"), "closed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM credit_transactions WHERE credit_id = 1"), 2);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'credit.closed' AND user = 'Salma' "
                       "AND entity_type = 'customer_credit' AND entity_id = '1' AND new_value = 'closed'"),
            1);
  EXPECT_EQ(call_text("delete_credit", R"({"id":42})"), "ERR: Query returned no rows");

  // A new account of the customer takes over from the closed one, for the
  // credit commands and for the checkout alike.
  create("C-1", 0);
  EXPECT_NE(call_text("get_credit_by_customer", R"({"customerId":"C-1"})").find(R"("id":2,)"), std::string::npos);
  {
    auto g = guard();
    const auto picked = select_customer_credit_balance(*g, "C-1");
    ASSERT_TRUE(picked) << picked.error().message;
    EXPECT_EQ(picked->id, 2);
    EXPECT_EQ(picked->status, "active");
  }

  // A closing stands only on the balance it was asked (and approved) for.
  const auto moved_on = db_close_credit(*db_, 2, 999, test::kPinnedNow, {});
  ASSERT_FALSE(moved_on);
  EXPECT_EQ(moved_on.error().message,
            "Invalid parameter name: Credit balance changed before this transaction could be applied");
  EXPECT_EQ(text_value("SELECT status FROM customer_credits WHERE id = 2"), "active");
}

class StoreCreditApproval : public StoreCreditCommands {
 protected:
  void SetUp() override {
    StoreCreditCommands::SetUp();
    sign_in("Salma", "admin");
    create("C-1", 0);
    create("C-2", 0);
    user_ = sign_in("Karim", "cashier");
    for (const auto& key : {"checkout.credit_payment", "remote_approvals.request", "remote_approvals.credit_adjustments"})
      set_override(user_.id, key, true);
    exec("UPDATE remote_approval_policies SET enabled = 1, min_amount_cents = 1000 WHERE action = 'credit_adjustment'");
  }
  void add_approval(const std::string& id, std::int64_t amount, const std::string& context) {
    const auto hash = history::approval_payload_hash("credit_adjustment", amount, amount, context);
    exec("INSERT INTO remote_approval_requests (id, request_type, requester_user_id, requester_name, amount_cents, "
         "gross_cents, context_id, payload_hash, status, created_at, expires_at, updated_at) VALUES ('" + id +
         "', 'credit_adjustment', " + std::to_string(user_.id) + ", 'Karim', " + std::to_string(amount) + ", " +
         std::to_string(amount) + ", '" + context + "', '" + hash +
         "', 'approved', '2026-03-01T09:00:00Z', '2026-03-01T11:00:00Z', '2026-03-01T09:00:00Z')");
  }
  std::string status(const std::string& id) {
    return text_value("SELECT status FROM remote_approval_requests WHERE id = '" + id + "'");
  }
  std::int64_t ledger_rows() { return scalar_int("SELECT COUNT(*) FROM credit_transactions"); }
  commands::SessionUser user_;
};

TEST_F(StoreCreditApproval, AnAdjustmentAboveThePolicyServesOneApprovedRequest) {
  add_approval("small", 500, "add:1:500:adjustment");
  // Below the policy's amount nothing is asked and the request stays as it was.
  EXPECT_EQ(post("add_credit_transaction", 1, "adjustment", "5", R"(,"approvalRequestId":"small")"), "1");
  EXPECT_EQ(status("small"), "approved");
  // Other types never ask.
  EXPECT_EQ(post("apply_credit_transaction", 1, "charge", "50"), "2");

  EXPECT_EQ(post("add_credit_transaction", 1, "adjustment", "25"), "ERR: REMOTE_APPROVAL_REQUIRED");
  EXPECT_EQ(post("add_credit_transaction", 1, "adjustment", "25", R"(,"approvalRequestId":" ")"),
            "ERR: REMOTE_APPROVAL_REQUIRED");
  add_approval("other-account", 2500, "add:2:2500:adjustment");
  add_approval("other-word", 2500, "apply:1:2500:adjustment");
  add_approval("ok", 2500, "add:1:2500:adjustment");
  for (const auto* wrong : {"other-account", "other-word", "missing"})
    EXPECT_EQ(post("add_credit_transaction", 1, "adjustment", "25", std::string(R"(,"approvalRequestId":")") + wrong + "\""),
              "ERR: REMOTE_APPROVAL_INVALID")
        << wrong;
  EXPECT_EQ(ledger_rows(), 2);

  // The sign is the movement's; the approval covers its size.
  EXPECT_EQ(post("add_credit_transaction", 1, "adjustment", "-25", R"(,"approvalRequestId":"ok")"), "3");
  EXPECT_EQ(status("ok"), "consumed");
  EXPECT_EQ(balance_cents(1), 500 + 5000 - 2500);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'remote_approval.consumed'"), 1);
  EXPECT_EQ(post("add_credit_transaction", 1, "adjustment", "-25", R"(,"approvalRequestId":"ok")"),
            "ERR: REMOTE_APPROVAL_INVALID");

  // A posting that the account refuses cancels the approval it claimed.
  exec("UPDATE customer_credits SET status = 'closed' WHERE id = 2");
  add_approval("closed", 2500, "apply:2:2500:adjustment");
  EXPECT_EQ(post("apply_credit_transaction", 2, "adjustment", "-25", R"(,"approvalRequestId":"closed")"),
            "ERR: Invalid parameter name: Credit account is closed");
  EXPECT_EQ(status("closed"), "cancelled");
  EXPECT_EQ(ledger_rows(), 3);
}

TEST_F(StoreCreditApproval, TheApprovalIsConsumedWithTheWriteOrNotAtAll) {
  add_approval("ok", 2500, "apply:1:2500:adjustment");
  exec("CREATE TRIGGER refuse_consumption BEFORE UPDATE OF status ON remote_approval_requests "
       "WHEN NEW.status = 'consumed' BEGIN SELECT RAISE(ABORT, 'consumption refused'); END");
  EXPECT_EQ(post("apply_credit_transaction", 1, "adjustment", "25", R"(,"approvalRequestId":"ok")"),
            "ERR: consumption refused");
  EXPECT_EQ(ledger_rows(), 0);
  EXPECT_EQ(balance_cents(1), 0);
  EXPECT_EQ(status("ok"), "cancelled");
}

TEST_F(StoreCreditApproval, ClosingAnAccountWithABalanceNeedsAnApprovalForIt) {
  // Store credit of 30.00 held by the customer.
  exec("UPDATE customer_credits SET current_balance = -30, current_balance_cents = -3000 WHERE id = 1");
  EXPECT_EQ(call_text("delete_credit", R"({"id":1})"), "ERR: REMOTE_APPROVAL_REQUIRED");
  add_approval("positive", 3000, "delete:1:3000");
  EXPECT_EQ(call_text("delete_credit", R"({"id":1,"approvalRequestId":"positive"})"), "ERR: REMOTE_APPROVAL_INVALID");
  EXPECT_EQ(text_value("SELECT status FROM customer_credits WHERE id = 1"), "active");

  add_approval("ok", 3000, "delete:1:-3000");
  EXPECT_EQ(call_text("delete_credit", R"({"id":1,"approvalRequestId":"ok"})"), "null");
  EXPECT_EQ(status("ok"), "consumed");
  EXPECT_EQ(text_value("SELECT status FROM customer_credits WHERE id = 1"), "closed");
  EXPECT_EQ(balance_cents(1), -3000);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = 'credit.closed' AND user = 'Karim'"), 1);
}

}  // namespace
}  // namespace pos::customers
