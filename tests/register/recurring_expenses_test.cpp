// Recurring expenses: the calendar steps, and the occurrences the lists
// write up to the local today.
#include <string>
#include <vector>

#include "register/expense_test_support.hpp"
#include "register/recurring_expenses.hpp"

namespace pos::test {
namespace {

using date::year;
using register_shifts::next_recurring_date;
using register_shifts::parse_business_date;

std::string day_text(const Result<date::year_month_day>& day) {
  if (!day) return day.error().message;
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(day->year()), static_cast<unsigned>(day->month()),
                     static_cast<unsigned>(day->day()));
}

TEST(RecurringSteps, MonthStepsClampToTheMonthsEndAndGoOnFromThere) {
  struct Case {
    std::string from, period, next;
  };
  const std::vector<Case> cases = {
      {"2024-01-31", "monthly", "2024-02-29"},
      {"2024-02-29", "monthly", "2024-03-29"},
      {"2023-01-31", "monthly", "2023-02-28"},
      {"2024-03-31", "monthly", "2024-04-30"},
      {"2024-12-31", "monthly", "2025-01-31"},
      {"2024-02-29", "yearly", "2025-02-28"},
      {"2027-02-28", "yearly", "2028-02-28"},
      {"2024-12-31", "daily", "2025-01-01"},
      {"2024-02-26", "weekly", "2024-03-04"},
      {"2024-01-31", "Monthly", "Unsupported recurring period"},
      {"2024-01-31", "", "Unsupported recurring period"},
      {"2024-01-31", "monthly ", "Unsupported recurring period"},
      {"9999-12-15", "monthly", "Invalid recurring monthly date"},
      {"9999-03-01", "yearly", "Invalid recurring yearly date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " " + c.period);
    const auto from = parse_business_date(c.from);
    ASSERT_TRUE(from);
    EXPECT_EQ(day_text(next_recurring_date(*from, c.period)), c.next);
  }
  for (const std::string bad : {"2024-01-05 10:00", " 2024-01-05", "2024-1-05", "2023-02-29", "2024-13-01",
                                "2024/01/05", "24-01-05", ""}) {
    EXPECT_FALSE(parse_business_date(bad)) << bad;
  }
}

class RecurringExpenses : public ExpenseTest {
 protected:
  void SetUp() override {
    ExpenseTest::SetUp();
    sign_in("Amina", "admin");
  }

  void add_template(const std::string& id, const std::string& day, const std::string& period,
                    const std::string& money = "12.34, 0") {
    exec("INSERT INTO expenses (expense_id, date, category, description, amount, amount_cents, payment_method, "
         "recurring, recurring_period, notes, created_by) VALUES ('" + id + "', '" + day + "', 'Rent', 'Shop', " +
         money + ", 'bank', 1, " + period + ", 'lease', 'Amina')");
  }

  // The dates of a template's generated rows, oldest first.
  std::string occurrences(const std::string& id) {
    return rows_text("SELECT date FROM expenses WHERE recurring_source_expense_id = '" + id + "' ORDER BY date");
  }

  std::string list_ids() {
    auto parsed = json::parse_json_value_text(call_text("get_all_expenses"));
    if (!parsed || !parsed->is_array()) return "not a list";
    std::string out;
    for (const auto& e : parsed->as_array()) out += *e.get("expense_id")->get_string() + " ";
    return out;
  }
};

TEST_F(RecurringExpenses, AMonthlySeriesOverMonthEndsIsWrittenOnceUpToToday) {
  set_now(year{2024} / 4 / 15);
  add_template("E1", "2024-01-31", "'monthly'");
  EXPECT_EQ(list_ids(), "E1::2024-03-29 E1::2024-02-29 E1 ");
  // A copy of the template, linked to it, never a template itself; the
  // amount comes from the older real column when the cents were not filled.
  EXPECT_EQ(rows_text("SELECT expense_id, category, description, amount, amount_cents, payment_method, recurring, "
                      "recurring_period, notes, created_by, recurring_source_expense_id, generated_automatically, "
                      "version FROM expenses WHERE expense_id = 'E1::2024-02-29'"),
            "E1::2024-02-29|Rent|Shop|12.34|1234|bank|0|NULL|lease|Amina|E1|1|1");
  EXPECT_EQ(list_ids(), "E1::2024-03-29 E1::2024-02-29 E1 ");

  set_now(year{2024} / 4 / 29, 0, 0);
  // The range list writes what fell due too.
  EXPECT_EQ(call_text("get_expenses_by_date_range", R"({"start":"2024-04-01","end":"2024-04-30"})")
                .rfind(R"([{"id":4,"expense_id":"E1::2024-04-29","date":"2024-04-29","category":"Rent",)", 0),
            0u);
  EXPECT_EQ(occurrences("E1"), "2024-02-29;2024-03-29;2024-04-29");

  // Deleting the newest occurrence brings it back; an older one stays gone.
  exec("DELETE FROM expenses WHERE expense_id IN ('E1::2024-04-29', 'E1::2024-02-29')");
  EXPECT_EQ(list_ids(), "E1::2024-04-29 E1::2024-03-29 E1 ");
}

TEST_F(RecurringExpenses, EachPeriodStepsFromTheNewestDateUpToTheLocalToday) {
  set_now(year{2026} / 3 / 1, 22, 30);
  add_template("Y", "2024-02-29", "'yearly'");
  add_template("D", "2026-02-28", "'daily'");
  add_template("W", "2026-03-01", "'weekly'");
  add_template("F", "2026-05-01", "'monthly'");
  add_template("N", "2020-01-01", "NULL");
  add_template("C", "2026-02-20", "'daily'", "3.0, 300");
  // The daily series had stopped a week ago.
  exec("INSERT INTO expenses (expense_id, date, category, amount, recurring_source_expense_id, generated_automatically) "
       "VALUES ('C::2026-02-22', '2026-02-22', 'Rent', 3.0, 'C', 1)");
  ASSERT_NE(list_ids(), "not a list");
  EXPECT_EQ(occurrences("Y"), "2025-02-28;2026-02-28");
  EXPECT_EQ(occurrences("D"), "2026-03-01");
  EXPECT_EQ(occurrences("W"), "");
  EXPECT_EQ(occurrences("F"), "");
  EXPECT_EQ(occurrences("N"), "");
  EXPECT_EQ(occurrences("C"), "2026-02-22;2026-02-23;2026-02-24;2026-02-25;2026-02-26;2026-02-27;2026-02-28;2026-03-01");

  // At 22:30 UTC it is already 2 March thirteen hours east.
  set_zone("EAST-13");
  ASSERT_NE(list_ids(), "not a list");
  EXPECT_EQ(occurrences("D"), "2026-03-01;2026-03-02");
  set_zone("WEST+5");
  set_now(year{2026} / 3 / 8, 3, 0);  // still 7 March in the west
  ASSERT_NE(list_ids(), "not a list");
  EXPECT_EQ(occurrences("W"), "");
}

TEST_F(RecurringExpenses, AMistypedTemplateIsLeftOutWhileTheOthersGoOn) {
  set_now(year{2024} / 3 / 2);
  add_template("CAPS", "2024-01-01", "'Monthly'");
  add_template("EMPTY", "2024-01-02", "''");
  add_template("TIME", "2024-01-05 10:00", "'daily'");
  add_template("OK", "2024-02-29", "'daily'");
  EXPECT_EQ(list_ids(), "OK::2024-03-02 OK::2024-03-01 OK TIME EMPTY CAPS ");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM expenses WHERE generated_automatically = 1"), 2);
}

TEST_F(RecurringExpenses, AFailedWriteLeavesNoOccurrenceOfTheRun) {
  set_now(year{2024} / 3 / 3);
  add_template("A", "2024-02-28", "'daily'");
  add_template("B", "2024-02-28", "'daily'");
  exec("CREATE TRIGGER refuse BEFORE INSERT ON expenses WHEN NEW.expense_id = 'B::2024-03-02' "
       "BEGIN SELECT RAISE(ABORT, 'disk trouble'); END");
  EXPECT_EQ(call_text("get_all_expenses"), "ERR: disk trouble");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM expenses WHERE generated_automatically = 1"), 0);
  exec("DROP TRIGGER refuse");
  ASSERT_NE(list_ids(), "not a list");
  EXPECT_EQ(occurrences("A"), "2024-02-29;2024-03-01;2024-03-02;2024-03-03");
  EXPECT_EQ(occurrences("B"), "2024-02-29;2024-03-01;2024-03-02;2024-03-03");
}

}  // namespace
}  // namespace pos::test
