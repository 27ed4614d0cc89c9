// The field rules of a group and the status table, without a database.
#include "education/group_checks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pos::education {
namespace {

EducationGroupInput valid_group() {
  EducationGroupInput in;
  in.name = "Algebra 1";
  in.subject = "Mathematics";
  in.education_level = "Terminale";
  in.capacity = 12;
  in.start_date = "2025-01-06";
  in.end_date = "2025-06-27";
  in.billing_mode = "monthly";
  in.fee_amount_cents = 0;
  in.schedule = {{1, "10:00", "11:00"}};
  return in;
}

std::string outcome(const Result<void>& r) { return r ? "ok" : r.error().message; }
std::string refused(const std::string& message) { return "Invalid parameter name: " + message; }

TEST(GroupChecks, RefuseTheFirstBrokenFieldWithItsText) {
  struct Case {
    const char* what;
    std::function<void(EducationGroupInput&)> change;
    std::string expected;
  };
  std::string e160;
  for (int i = 0; i < 160; ++i) e160 += "é";
  const Case cases[] = {
      {"valid", [](auto&) {}, "ok"},
      {"blank name", [](auto& g) { g.name = "  \t "; }, refused("Group name is required")},
      {"name of 160 accented letters and spaces", [&](auto& g) { g.name = "  " + e160 + " "; }, "ok"},
      {"name of 161 letters", [](auto& g) { g.name = std::string(161, 'a'); }, refused("Group name is too long")},
      {"name checked before subject",
       [](auto& g) {
         g.name = "";
         g.subject = "";
       },
       refused("Group name is required")},
      {"subject", [](auto& g) { g.subject = std::string(121, 'a'); }, refused("Subject is too long")},
      {"level", [](auto& g) { g.education_level = " "; }, refused("Education level is required")},
      {"stream", [](auto& g) { g.stream = std::string(101, 'a'); }, refused("Stream is too long")},
      {"teacher name", [](auto& g) { g.teacher_name = std::string(161, 'a'); }, refused("Teacher name is too long")},
      {"room", [](auto& g) { g.room = std::string(101, 'a'); }, refused("Room is too long")},
      {"capacity 0", [](auto& g) { g.capacity = 0; }, refused("Capacity must be between 1 and 10000")},
      {"capacity 10001", [](auto& g) { g.capacity = 10001; }, refused("Capacity must be between 1 and 10000")},
      {"capacity negative", [](auto& g) { g.capacity = -5; }, refused("Capacity must be between 1 and 10000")},
      {"capacity 1", [](auto& g) { g.capacity = 1; }, "ok"},
      {"capacity 10000", [](auto& g) { g.capacity = 10000; }, "ok"},
      {"impossible start", [](auto& g) { g.start_date = "2025-02-30"; }, refused("Start date must use YYYY-MM-DD")},
      {"one-digit month", [](auto& g) { g.start_date = "2025-1-06"; }, refused("Start date must use YYYY-MM-DD")},
      {"end not a date", [](auto& g) { g.end_date = "soon"; }, refused("End date must use YYYY-MM-DD")},
      {"one day", [](auto& g) { g.end_date = g.start_date; }, "ok"},
      {"end before start", [](auto& g) { g.end_date = "2025-01-05"; }, refused("End date cannot precede start date")},
      {"mode in capitals", [](auto& g) { g.billing_mode = "Monthly"; }, refused("Unsupported billing mode")},
      {"mode with spaces", [](auto& g) { g.billing_mode = " term"; }, refused("Unsupported billing mode")},
      {"per hour", [](auto& g) { g.billing_mode = "per_hour"; }, "ok"},
      {"negative fee", [](auto& g) { g.fee_amount_cents = -1; }, refused("Fee cannot be negative")},
      {"no slot", [](auto& g) { g.schedule.clear(); }, refused("At least one weekly schedule slot is required")},
      {"weekday 0", [](auto& g) { g.schedule[0].weekday = 0; }, refused("Invalid weekly schedule slot")},
      {"weekday 8", [](auto& g) { g.schedule[0].weekday = 8; }, refused("Invalid weekly schedule slot")},
      {"25:00", [](auto& g) { g.schedule[0].end_time = "25:00"; }, refused("Invalid weekly schedule slot")},
      {"one-digit hour",
       [](auto& g) {
         g.schedule[0] = {1, "9:30", "10:30"};
       },
       refused("Invalid weekly schedule slot")},
      {"end equals start", [](auto& g) { g.schedule[0].end_time = "10:00"; }, refused("Invalid weekly schedule slot")},
      {"end before start",
       [](auto& g) {
         g.schedule[0] = {1, "13:00", "09:30"};
       },
       refused("Invalid weekly schedule slot")},
      {"second slot broken",
       [](auto& g) {
         g.schedule.push_back({7, "18:00", "17:59"});
       },
       refused("Invalid weekly schedule slot")},
      {"overlapping slots of one group",
       [](auto& g) {
         g.schedule.push_back({1, "10:30", "11:30"});
       },
       "ok"},
  };
  for (const Case& c : cases) {
    EducationGroupInput in = valid_group();
    c.change(in);
    EXPECT_EQ(outcome(validate_group_input(in)), c.expected) << c.what;
  }
}

TEST(GroupChecks, StatusTableAndStatusText) {
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Case cases[] = {
      {"draft", "active", true},        {"draft", "archived", true},   {"draft", "suspended", false},
      {"active", "suspended", true},    {"active", "completed", true}, {"active", "archived", true},
      {"active", "draft", false},       {"active", "active", true},    {"suspended", "active", true},
      {"suspended", "completed", true}, {"suspended", "draft", false}, {"completed", "archived", true},
      {"completed", "active", false},   {"archived", "active", false}, {"archived", "draft", false},
      {"archived", "archived", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_allowed_group_transition(c.from, c.to), c.allowed) << c.from << " -> " << c.to;

  EXPECT_EQ(checked_group_status("  suspended ").value_or("?"), "suspended");
  EXPECT_EQ(checked_group_status("ACTIVE").error().message, refused("Unsupported group status"));
  EXPECT_EQ(checked_group_status("  ").error().message, refused("Status is required"));
  EXPECT_EQ(checked_group_status(std::string(41, 'a')).error().message, refused("Status is too long"));
}

}  // namespace
}  // namespace pos::education
