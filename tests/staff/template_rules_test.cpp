#include "staff/schedule_template.hpp"
#include "staff/schedule_test_support.hpp"

namespace pos::test {
namespace {

using staff::ScheduleTemplateError;

// One entry's JSON with the given members replacing the defaults.
std::string entry(const std::string& day = "0", const std::string& start = R"("09:00")",
                  const std::string& end = R"("17:00")", const std::string& role = R"("cashier")",
                  const std::string& notes = R"("")", const std::string& user = "1") {
  return fmt::format(R"({{"day_of_week":{},"start_time":{},"end_time":{},"user_id":{},"role":{},"notes":{}}})", day,
                     start, end, user, role, notes);
}

std::string week(const std::string& entries, const std::string& name = R"("Week A")") {
  return fmt::format(R"({{"name":{},"shifts":[{}]}})", name, entries);
}

// "ok" or the failure's text.
std::string outcome(const std::string& text) {
  auto parsed = staff::parse_schedule_template(text);
  return parsed ? "ok" : staff::schedule_template_error_text(parsed.error());
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string repeat(const std::string& unit, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(TemplateRules, EachRuleRefusesWithItsOwnText) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {week(""), "ok"},
      {week(entry("6", R"("00:00")", R"("23:59")")), "ok"},
      {week(entry("0", R"("22:00")", R"("06:00")")), "ok"},
      {week(entry("0", R"("09:00")", R"("17:00")", R"("waiter")")), "ok"},
      {week(entry(), quoted(" " + repeat("a", 198) + " ")), "ok"},
      // Characters, not bytes: 200 Arabic letters are 400 bytes.
      {week(entry(), quoted(repeat("\u0628", 200))), "ok"},
      {week(entry(), R"(" \t ")"), "template name is empty"},
      {week(entry(), quoted(repeat("a", 201))), "template name is 201 chars (cap 200)"},
      {week(entry("0", R"("09:00")", R"("17:00")", R"("cashier")", quoted(repeat("n", 500)))), "ok"},
      {week(entry("0", R"("09:00")", R"("17:00")", R"("cashier")", quoted(repeat("\u00e9", 501)))),
       "shift[0].notes is 501 chars (cap 500)"},
      {week(entry("7")), "shift[0].day_of_week = 7 (must be 0..=6)"},
      {week(entry("0", R"("24:00")")), "shift[0].start_time = '24:00' is not HH:MM 24-hour format"},
      {week(entry("0", R"("9:00")")), "shift[0].start_time = '9:00' is not HH:MM 24-hour format"},
      {week(entry("0", R"("09:60")")), "shift[0].start_time = '09:60' is not HH:MM 24-hour format"},
      {week(entry("0", R"("09:00:00")")), "shift[0].start_time = '09:00:00' is not HH:MM 24-hour format"},
      {week(entry("0", R"("+9:30")")), "shift[0].start_time = '+9:30' is not HH:MM 24-hour format"},
      {week(entry("0", R"("09:00")", R"("17h")")), "shift[0].end_time = '17h' is not HH:MM 24-hour format"},
      {week(entry("0", R"("09:00")", R"("17:00")", R"("Cashier")")),
       "shift[0].role = 'Cashier' (must be admin|manager|cashier)"},
      {week(entry("0", R"("09:00")", R"("17:00")", R"("chef")")),
       "shift[0].role = 'chef' (must be admin|manager|cashier)"},
      // The first failing entry is the one reported, in rule order within it.
      {week(entry() + "," + entry("0", R"("09:00")", R"("17:00")", R"("chef")") + "," + entry("9")),
       "shift[1].role = 'chef' (must be admin|manager|cashier)"},
      {week(entry("9", R"("25:00")")), "shift[0].day_of_week = 9 (must be 0..=6)"},
      // The name is checked before any entry.
      {week(entry("9"), R"("")"), "template name is empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.expected) << c.text;
}

TEST(TemplateRules, TextsThatDoNotReadAsATemplateAreMalformed) {
  struct Case {
    std::string text;
    std::string fragment;  // part of the reader's description
  };
  const Case cases[] = {
      {R"({"name":"A","shifts":[],"id":3})", "unknown field `id`"},
      {R"({"name":"A"})", "missing field `shifts`"},
      {R"({"name":"A","name":"B","shifts":[]})", "duplicate field `name`"},
      {week(entry("256")), "u8"},
      {week(entry("-1")), "u8"},
      {week(entry("0", R"("09:00")", R"("17:00")", R"("cashier")", "null")), "null"},
      {week(R"({"day_of_week":0,"start_time":"09:00","end_time":"17:00","user_id":1,"role":"cashier"})"),
       "missing field `notes`"},
      {week(entry()) + " x", "trailing characters"},
      {R"("Week A")", "ScheduleTemplate"},
  };
  for (const auto& c : cases) {
    const auto text = outcome(c.text);
    EXPECT_EQ(text.rfind("malformed_json: ", 0), 0u) << c.text << " -> " << text;
    EXPECT_NE(text.find(c.fragment), std::string::npos) << c.text << " -> " << text;
  }
}

TEST(TemplateRules, ReadingAndWritingAgainGivesTheCompactForm) {
  const std::string compact =
      R"({"name":"Week A","shifts":[{"day_of_week":0,"start_time":"09:00","end_time":"17:00","user_id":3,)"
      R"("role":"cashier","notes":""}]})";
  const std::string received[] = {
      compact,
      " \n{ \"shifts\" : [ { \"notes\":\"\", \"role\":\"cashier\", \"color\":\"#f00\", \"user_id\":3,"
      " \"end_time\":\"17:00\", \"start_time\":\"09:00\", \"day_of_week\":0 } ], \"name\":\"Week A\" }\r\n\t",
      R"(["Week A",[[0,"09:00","17:00",3,"cashier",""]]])",
  };
  for (const auto& text : received) {
    auto parsed = staff::parse_schedule_template(text);
    ASSERT_TRUE(parsed) << text << ": " << staff::schedule_template_error_text(parsed.error());
    EXPECT_EQ(staff::write_schedule_template(*parsed), compact) << text;
  }
}

TEST(TemplateRules, ExpansionPlacesEntriesAcrossTheYearEndAndRefusesDatesThatDoNotExist) {
  auto parsed = staff::parse_schedule_template(week(entry("0") + "," + entry("6", R"("22:00")", R"("06:00")")));
  ASSERT_TRUE(parsed);
  auto dated = staff::expand_schedule_template(*parsed, "2025-12-29");
  ASSERT_TRUE(dated);
  ASSERT_EQ(dated->size(), 2u);
  EXPECT_EQ((*dated)[0], (staff::DatedShift{"2025-12-29", "09:00", "17:00", "cashier", "", 1}));
  EXPECT_EQ((*dated)[1], (staff::DatedShift{"2026-01-04", "22:00", "06:00", "cashier", "", 1}));
  auto leap = staff::expand_schedule_template(*parsed, "2024-02-24");
  ASSERT_TRUE(leap);
  EXPECT_EQ((*leap)[1].date, "2024-03-01");

  for (const std::string week_start : {"2025-02-30", "next monday", "2025-3-5", "2025-03-05 ", ""}) {
    auto refused = staff::expand_schedule_template(*parsed, week_start);
    ASSERT_FALSE(refused) << week_start;
    EXPECT_EQ(refused.error().kind, ScheduleTemplateError::Kind::MalformedText);
    EXPECT_EQ(staff::schedule_template_error_text(refused.error()).rfind("malformed_json: week_start: ", 0), 0u)
        << staff::schedule_template_error_text(refused.error());
  }
  // The last week of year 9999 would need a five-digit year: a failure, not a stop.
  EXPECT_FALSE(staff::expand_schedule_template(*parsed, "9999-12-30"));

  auto empty = staff::parse_schedule_template(week(""));
  ASSERT_TRUE(empty);
  auto none = staff::expand_schedule_template(*empty, "2025-03-10");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(TemplateRules, TheTimeCheckCanBeReplaced) {
  auto& hook = staff::template_time_check();
  const auto original = hook;
  hook = [](std::string_view time, std::size_t index, std::string_view field) -> staff::TemplateResult<void> {
    if (time == "9h30") return {};
    return staff::check_template_time(time, index, field);
  };
  EXPECT_EQ(outcome(week(entry("0", R"("9h30")"))), "ok");
  EXPECT_EQ(outcome(week(entry("0", R"("9h31")"))), "shift[0].start_time = '9h31' is not HH:MM 24-hour format");
  hook = original;
  EXPECT_EQ(outcome(week(entry("0", R"("9h30")"))), "shift[0].start_time = '9h30' is not HH:MM 24-hour format");
}

class TemplateUsers : public ScheduleTest {};

TEST_F(TemplateUsers, EveryEntryMustNameAnExistingAccount) {
  const auto anna = add_user("Anna", "cashier");
  const auto gone = add_user("Gone", "cashier", false);
  auto check = [&](const std::string& entries) {
    auto parsed = staff::parse_schedule_template(week(entries));
    EXPECT_TRUE(parsed) << entries;
    auto checked = staff::check_template_user_ids(*db_, *parsed);
    return checked ? std::string("ok") : staff::schedule_template_error_text(checked.error());
  };
  const auto by = [](std::int64_t user) { return entry("0", R"("09:00")", R"("17:00")", R"("cashier")", R"("")", std::to_string(user)); };
  EXPECT_EQ(check(""), "ok");
  // An inactive account can still be planned.
  EXPECT_EQ(check(by(anna) + "," + by(gone)), "ok");
  EXPECT_EQ(check(by(anna) + "," + by(4242) + "," + by(777)),
            "shift[1].user_id = 4242 does not reference an existing users row");
}

}  // namespace
}  // namespace pos::test
