// Posting movements to credit accounts through the two posting commands:
// the account's status, its limit, the floor at zero for payments and
// refunds, the rounding to cents, and what a refusal leaves behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "commands/commands_test_support.hpp"
#include "customers/customer_commands.hpp"

namespace pos::customers {
namespace {

class StoreCreditPosting : public test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    register_store_credit_commands(table);
    start(std::move(table));
    sign_in("Salma", "admin");
  }

  std::string call_text(const std::string& name, const std::string& body) {
    const auto answer = call(name, body);
    if (!answer.result) return "<no answer>";
    if (!*answer.result) return "ERR: " + answer.result->error().message;
    return json::json_value_to_text(**answer.result);
  }

  std::int64_t account(std::int64_t limit_cents, std::int64_t balance_cents, const std::string& status = "active") {
    exec("INSERT INTO customer_credits (customer_id, customer_name, credit_limit, credit_limit_cents, current_balance, "
         "current_balance_cents, status) VALUES ('C-1', 'Amal', " + std::to_string(limit_cents / 100.0) + ", " +
         std::to_string(limit_cents) + ", " + std::to_string(balance_cents / 100.0) + ", " +
         std::to_string(balance_cents) + ", '" + status + "')");
    return scalar_int("SELECT MAX(id) FROM customer_credits");
  }

  std::string post(const std::string& command, std::int64_t credit_id, const std::string& type,
                   const std::string& amount) {
    return call_text(command, R"({"creditId":)" + std::to_string(credit_id) + R"(,"amount":)" + amount +
                                  R"(,"txType":")" + type + R"(","reference":"R-1","notes":"by phone"})");
  }

  std::int64_t balance_cents(std::int64_t id) {
    return scalar_int("SELECT current_balance_cents FROM customer_credits WHERE id = " + std::to_string(id));
  }
  std::int64_t ledger_rows() { return scalar_int("SELECT COUNT(*) FROM credit_transactions"); }
};

constexpr const char* kLimitPrefix = "ERR: Invalid parameter name: ";

TEST_F(StoreCreditPosting, AppliesEachMovementUnderTheAccountRules) {
  struct Case {
    const char* what;
    std::int64_t limit_cents;
    std::int64_t balance_cents;
    const char* status;
    const char* command;
    const char* type;
    const char* amount;
    std::string refusal;  // empty: posted
    std::int64_t balance_after;
  };
  const std::string prefix = kLimitPrefix;
  const Case cases[] = {
      {"charge up to the limit", 10000, 6000, "active", "apply_credit_transaction", "charge", "40", "", 10000},
      {"charge one cent past it", 10000, 6000, "active", "apply_credit_transaction", "charge", "40.01",
       prefix + "Exceeds credit limit (100.00)", 6000},
      {"add posts under the same rules", 50000, 45000, "active", "add_credit_transaction", "charge", "60",
       prefix + "Exceeds credit limit (500.00)", 45000},
      {"no limit at 0", 0, 45000, "active", "apply_credit_transaction", "charge", "60", "", 51000},
      {"no limit below 0", -100, 45000, "active", "add_credit_transaction", "charge", "60", "", 51000},
      {"payment down to 0", 0, 2500, "active", "apply_credit_transaction", "payment", "-25", "", 0},
      {"payment below 0", 0, 2500, "active", "apply_credit_transaction", "payment", "-25.01",
       prefix + "Credit payment exceeds current balance", 2500},
      {"refund below 0", 0, 2500, "active", "add_credit_transaction", "refund", "-30",
       prefix + "Credit payment exceeds current balance", 2500},
      {"an adjustment may give store credit", 0, 2500, "active", "apply_credit_transaction", "adjustment", "-30", "",
       -500},
      {"a charge settles store credit held", 0, -5000, "active", "apply_credit_transaction", "charge", "20", "",
       -3000},
      {"a charge past store credit held", 2000, -5000, "active", "add_credit_transaction", "charge", "60", "", 1000},
      {"payment on a suspended account", 0, 2500, "suspended", "apply_credit_transaction", "payment", "-10", "", 1500},
      {"charge on a suspended account", 0, 2500, "suspended", "apply_credit_transaction", "charge", "10",
       prefix + "Credit account is not active", 2500},
      {"charge on a closed account", 0, 2500, "closed", "add_credit_transaction", "charge", "10",
       prefix + "Credit account is not active", 2500},
      {"payment on a closed account", 0, 2500, "closed", "add_credit_transaction", "payment", "-10",
       prefix + "Credit account is closed", 2500},
      {"status is matched exactly", 0, 0, "Active", "apply_credit_transaction", "charge", "10",
       prefix + "Credit account is not active", 0},
      {"half a cent is a cent", 0, 0, "active", "apply_credit_transaction", "charge", "0.005", "", 1},
      {"1.005 is just below 100.5 cents", 0, 0, "active", "apply_credit_transaction", "charge", "1.005", "", 100},
      {"a sum past 64 bits", 0, 9'000'000'000'000'000'000, "active", "apply_credit_transaction", "charge", "1e17",
       prefix + "Credit balance out of range", 9'000'000'000'000'000'000},
      {"a sum past 64 bits against a limit", 50000, 9'000'000'000'000'000'000, "active", "apply_credit_transaction",
       "charge", "1e17", prefix + "Exceeds credit limit (500.00)", 9'000'000'000'000'000'000},
      {"a payment past 64 bits below", 0, -9'000'000'000'000'000'000, "active", "apply_credit_transaction",
       "payment", "-1e17", prefix + "Credit payment exceeds current balance", -9'000'000'000'000'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto id = account(c.limit_cents, c.balance_cents, c.status);
    const auto rows_before = ledger_rows();
    const auto answer = post(c.command, id, c.type, c.amount);
    if (c.refusal.empty()) {
      EXPECT_EQ(answer, std::to_string(scalar_int("SELECT MAX(id) FROM credit_transactions")));
      const auto moved = c.balance_after - c.balance_cents;
      const auto row = "SELECT COUNT(*) FROM credit_transactions WHERE id = " + answer + " AND credit_id = " +
                       std::to_string(id) + " AND amount_cents = " + std::to_string(moved) + " AND amount = " +
                       std::to_string(moved) + " / 100.0 AND type = '" + c.type +
                       "' AND reference = 'R-1' AND notes = 'by phone' AND sale_id IS NULL AND recorded_by = 'Salma'";
      EXPECT_EQ(scalar_int(row), 1) << answer;
      EXPECT_EQ(scalar_int("SELECT current_balance = current_balance_cents / 100.0 FROM customer_credits WHERE id = " +
                           std::to_string(id)),
                1);
    } else {
      EXPECT_EQ(answer, c.refusal);
      EXPECT_EQ(ledger_rows(), rows_before);
    }
    EXPECT_EQ(balance_cents(id), c.balance_after);
  }
}

TEST_F(StoreCreditPosting, ChecksTypeThenAmountBeforeTheAccount) {
  const auto id = account(0, 1000);
  const struct {
    const char* type;
    const char* amount;
    const char* answer;
  } cases[] = {
      {"Charge", "10", "ERR: Unsupported credit transaction type"},
      {"bogus", "0", "ERR: Unsupported credit transaction type"},
      {"charge", "0", "ERR: Credit transaction amount must be a non-zero finite number"},
      {"payment", "-0.0", "ERR: Credit transaction amount must be a non-zero finite number"},
      {"charge", "0.0049", "ERR: Credit transaction amount is too small"},
      {"payment", "-0.0049", "ERR: Credit transaction amount is too small"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.amount);
    EXPECT_EQ(post("apply_credit_transaction", id, c.type, c.amount), c.answer);
    EXPECT_EQ(post("add_credit_transaction", id, c.type, c.amount), c.answer);
  }
  EXPECT_EQ(post("add_credit_transaction", 999, "charge", "5"), "ERR: Query returned no rows");
  EXPECT_EQ(post("apply_credit_transaction", 999, "payment", "-5"), "ERR: Query returned no rows");
  EXPECT_EQ(ledger_rows(), 0);
  EXPECT_EQ(balance_cents(id), 1000);

  // The sale a movement belongs to is kept as given.
  const auto tx = call_text("apply_credit_transaction", R"({"creditId":)" + std::to_string(id) +
                                                            R"(,"amount":12.5,"txType":"charge","reference":"",)"
                                                            R"("saleId":77,"notes":""})");
  EXPECT_EQ(scalar_int("SELECT sale_id FROM credit_transactions WHERE id = " + tx), 77);

  // A refused argument ends the call before the guard.
  session_.clear();
  EXPECT_EQ(call_text("apply_credit_transaction", R"({"creditId":1,"amount":"5"})").rfind("ERR: invalid args `amount`", 0),
            0u);
  EXPECT_EQ(post("apply_credit_transaction", id, "charge", "5"), "ERR: Authentication required");
}

TEST_F(StoreCreditPosting, ReadsLegacyRealAmountsThroughTheirCents) {
  // An account and a movement written before the cents columns were filled.
  exec("INSERT INTO customer_credits (customer_id, customer_name, credit_limit, current_balance) "
       "VALUES ('C-9', 'Old', 100.0, 40.0)");
  const auto id = scalar_int("SELECT MAX(id) FROM customer_credits");
  exec("INSERT INTO credit_transactions (credit_id, amount, amount_cents, type) VALUES (" + std::to_string(id) +
       ", 0.125, 0, 'charge')");
  const auto ledger = call_text("get_credit_transactions", R"({"creditId":)" + std::to_string(id) + "}");
  EXPECT_NE(ledger.find(R"("amount":0.13)"), std::string::npos) << ledger;

  // The posting starts from the 40.00 the row holds, not from its empty cents.
  EXPECT_EQ(post("apply_credit_transaction", id, "charge", "60.01"), std::string(kLimitPrefix) + "Exceeds credit limit (100.00)");
  EXPECT_EQ(post("apply_credit_transaction", id, "charge", "60").rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(balance_cents(id), 10000);
  const auto payment = post("apply_credit_transaction", id, "payment", "-100");
  EXPECT_EQ(payment, std::to_string(scalar_int("SELECT MAX(id) FROM credit_transactions"))) << payment;
  EXPECT_EQ(balance_cents(id), 0);
}

}  // namespace
}  // namespace pos::customers
