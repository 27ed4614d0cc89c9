// Adding, editing, deleting and listing expenses through the command handler.
#include <string>
#include <vector>

#include "register/expense_test_support.hpp"

namespace pos::test {
namespace {

class ExpenseCommands : public ExpenseTest {
 protected:
  void SetUp() override {
    ExpenseTest::SetUp();
    set_now(date::year{2026} / 3 / 1);
    sign_in("Amina", "admin");
  }

  std::int64_t expense_count() { return scalar_int("SELECT COUNT(*) FROM expenses"); }
};

TEST_F(ExpenseCommands, AmountsAreCheckedThenKeptAsWholeCentsInBothColumns) {
  struct Case {
    std::string amount;
    std::string answer;  // "id" for a new row
    std::string stored;  // amount|amount_cents
  };
  const std::vector<Case> cases = {
      {"0", "ERR: Expense amount must be positive", ""},
      {"-5", "ERR: Expense amount must be positive", ""},
      {"0.004", "ERR: Expense amount is too small", ""},
      {"0.005", "id", "0.01|1"},
      {"10", "id", "10|1000"},
      {"12.345", "id", "12.35|1235"},
      // Beyond the 64-bit range the cents saturate rather than wrap.
      {"1e300", "id", "9.223372036854776e+16|9223372036854775807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    const auto before = expense_count();
    const auto answer = call_text("add_expense", add_body("E-" + c.amount, c.amount));
    if (c.answer != "id") {
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(expense_count(), before);
      continue;
    }
    const auto id = scalar_int("SELECT MAX(id) FROM expenses");
    EXPECT_EQ(answer, std::to_string(id));
    EXPECT_EQ(rows_text("SELECT amount, amount_cents FROM expenses WHERE id = " + std::to_string(id)), c.stored);
  }
}

TEST_F(ExpenseCommands, TheSignedInUserAddsTheExpenseWhateverTheBodyNames) {
  EXPECT_EQ(call_text("add_expense", add_body("E1", "12.345", R"(,"createdBy":"Bob","notes":"keys")")), "1");
  exec("UPDATE expenses SET created_at = '2026-03-01 12:00:00'");
  EXPECT_EQ(call_text("get_all_expenses"),
            R"([{"id":1,"expense_id":"E1","date":"2026-02-10","category":"Rent","description":"Shop",)"
            R"("amount":12.35,"payment_method":"cash","recurring":false,"recurring_period":null,"notes":"keys",)"
            R"("created_by":"Amina","created_at":"2026-03-01 12:00:00","version":1}])");
  // A mistyped createdBy is still refused, before the guard.
  session_.clear();
  EXPECT_EQ(call_text("add_expense", add_body("E2", "5", R"(,"createdBy":7)")).rfind("ERR: invalid args `createdBy`", 0),
            0u);
  EXPECT_EQ(call_text("add_expense", add_body("E2", "5")), "ERR: Authentication required");
  EXPECT_EQ(expense_count(), 1);
}

TEST_F(ExpenseCommands, EachCommandAsksForItsOwnKey) {
  sign_in("Lina", "manager");  // may list, add and edit, not delete
  exec("INSERT INTO expenses (expense_id, date, category, amount, amount_cents) VALUES ('E1', '2026-01-01', 'Rent', 5, 500)");
  EXPECT_EQ(call_text("get_all_expenses").substr(0, 8), R"([{"id":1)");
  EXPECT_EQ(call_text("delete_expense", R"({"id":1})"), "ERR: Permission denied: expenses.delete");
  EXPECT_EQ(call_text("delete_expense_by_public_id", R"({"expenseId":"E1"})"), "ERR: Permission denied: expenses.delete");
  set_override(scalar_int("SELECT id FROM users WHERE name = 'Lina'"), "expenses.edit", false);
  EXPECT_EQ(call_text("update_expense", R"({"id":1,"date":"2026-01-01","category":"Rent","description":"",)"
                                        R"("amount":6,"paymentMethod":"cash","recurring":false})"),
            "ERR: Permission denied: expenses.edit");
  EXPECT_EQ(denied_rows(), 3);
  EXPECT_EQ(rows_text("SELECT amount_cents FROM expenses"), "500");
}

TEST_F(ExpenseCommands, EditsAndDeletesByRowIdSayWhenTheyMeetNoRow) {
  const std::string edit = R"(,"date":"2026-02-11","category":"Power","description":"Bill","amount":20.5,)"
                           R"("paymentMethod":"card","recurring":true,"recurringPeriod":"monthly"})";
  EXPECT_EQ(call_text("update_expense", R"({"id":99)" + edit), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_expense", R"({"id":99})"), "ERR: Query returned no rows");

  ASSERT_EQ(call_text("add_expense", add_body("E1", "10", R"(,"notes":"old")")), "1");
  exec("UPDATE expenses SET version = 4");
  EXPECT_EQ(call_text("update_expense", R"({"id":1)" + edit), "null");
  // Absent notes become NULL; the row-id edit leaves the version alone.
  EXPECT_EQ(rows_text("SELECT expense_id, date, category, description, amount, amount_cents, payment_method, "
                      "recurring, recurring_period, notes, created_by, version FROM expenses"),
            "E1|2026-02-11|Power|Bill|20.5|2050|card|1|monthly|NULL|Amina|4");
  EXPECT_EQ(call_text("update_expense", R"({"id":1,"date":"x","category":"x","description":"x","amount":0.001,)"
                                        R"("paymentMethod":"x","recurring":false})"),
            "ERR: Expense amount is too small");
  EXPECT_EQ(call_text("delete_expense", R"({"id":1})"), "null");
  EXPECT_EQ(expense_count(), 0);
}

TEST_F(ExpenseCommands, AnEditByPublicIdNeedsTheVersionItWasReadAt) {
  exec("INSERT INTO expenses (expense_id, date, category, amount, amount_cents, version) VALUES "
       "('E1', '2026-01-01', 'Rent', 5, 500, 3)");
  const auto edit = [](const std::string& id, int version, const std::string& amount) {
    return R"({"expenseId":")" + id + R"(","date":"2026-01-02","category":"Rent","description":"","amount":)" +
           amount + R"(,"paymentMethod":"cash","recurring":false,"expectedVersion":)" + std::to_string(version) + "}";
  };
  const std::string conflict =
      "ERR: Invalid parameter name: Expense was modified by another session. Please refresh and try again.";
  EXPECT_EQ(call_text("update_expense_by_public_id", edit("E1", 3, "7")), "null");
  EXPECT_EQ(rows_text("SELECT date, amount_cents, version FROM expenses"), "2026-01-02|700|4");
  EXPECT_EQ(call_text("update_expense_by_public_id", edit("E1", 3, "8")), conflict);
  EXPECT_EQ(call_text("update_expense_by_public_id", edit("NOPE", 1, "8")), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("update_expense_by_public_id", edit("E1", 4, "-1")), "ERR: Expense amount must be positive");
  EXPECT_EQ(rows_text("SELECT date, amount_cents, version FROM expenses"), "2026-01-02|700|4");

  // Two rows sharing a public id: neither edit nor delete may touch both.
  exec("INSERT INTO expenses (expense_id, date, category, amount, amount_cents) VALUES "
       "('D', '2026-01-01', 'A', 1, 100), ('D', '2026-01-01', 'B', 2, 200)");
  EXPECT_EQ(call_text("update_expense_by_public_id", edit("D", 1, "9")), conflict);
  EXPECT_EQ(call_text("delete_expense_by_public_id", R"({"expenseId":"D"})"), "ERR: Query returned no rows");
  EXPECT_EQ(rows_text("SELECT category, amount_cents, version FROM expenses WHERE expense_id = 'D' ORDER BY id"),
            "A|100|1;B|200|1");

  EXPECT_EQ(call_text("delete_expense_by_public_id", R"({"expenseId":"NOPE"})"), "ERR: Query returned no rows");
  EXPECT_EQ(call_text("delete_expense_by_public_id", R"({"expenseId":"E1"})"), "null");
  EXPECT_EQ(expense_count(), 2);
}

TEST_F(ExpenseCommands, ListsReadOldRowsAndTakeBothEndsOfTheRange) {
  exec(R"(INSERT INTO expenses (expense_id, date, category, amount, amount_cents, recurring, created_at) VALUES
       ('legacy', '2024-05-01', 'A', 9.99, 0, 0, 'c'),
       ('zero', '2024-05-15', 'B', 0, 0, 0, 'c'),
       ('cents', '2024-05-31', 'C', 4.0, 500, 2, 'c'),
       ('late', '2024-05-31 10:00', 'D', 1, 100, 0, 'c'),
       ('april', '2024-04-30', 'E', 1, 100, 0, NULL))");
  const auto brief = [&](const std::string& name, const std::string& body) {
    auto parsed = json::parse_json_value_text(call_text(name, body));
    if (!parsed || !parsed->is_array()) return std::string("not a list");
    std::string out;
    for (const auto& e : parsed->as_array()) {
      out += json::json_value_to_text(*e.get("expense_id")) + ":" + json::json_value_to_text(*e.get("amount")) + ":" +
             json::json_value_to_text(*e.get("recurring")) + ":" + json::json_value_to_text(*e.get("created_at")) +
             " ";
    }
    return out;
  };
  // Newest date first; a date with a time sorts after its day as text.
  EXPECT_EQ(brief("get_all_expenses", "{}"),
            R"("late":1.0:false:"c" "cents":5.0:true:"c" "zero":0.0:false:"c" "legacy":9.99:false:"c" )"
            R"("april":1.0:false:null )");
  EXPECT_EQ(brief("get_expenses_by_date_range", R"({"start":"2024-05-01","end":"2024-05-31"})"),
            R"("cents":5.0:true:"c" "zero":0.0:false:"c" "legacy":9.99:false:"c" )");
  EXPECT_EQ(call_text("get_expenses_by_date_range", R"({"start":"2024-06-01","end":"2024-05-01"})"), "[]");
  EXPECT_EQ(call_text("get_expenses_by_date_range", R"({"start":"2024-05-01"})"),
            "ERR: invalid args `end` for command `get_expenses_by_date_range`: command get_expenses_by_date_range "
            "missing required key end");
}

}  // namespace
}  // namespace pos::test
