// Planned against worked shifts: the six kinds, their strict thresholds,
// truncated minutes, pairing and identity.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "staff/exception_thresholds.hpp"
#include "staff/shift_exception_detection.hpp"

namespace pos::staff {
namespace {

Instant at(const std::string& text) { return parse_rfc3339("2025-03-07T" + text + "Z").value(); }
Instant on(const std::string& day, const std::string& text) { return parse_rfc3339(day + "T" + text + "Z").value(); }

// "kind magnitude s<plan> t<shift>", "-" for an absent id, joined by "; ".
std::string describe(const std::vector<DetectedException>& found) {
  std::string out;
  for (const auto& e : found) {
    if (!out.empty()) out += "; ";
    out += fmt::format("u{} {} {} s{} t{}", e.user_id, exception_kind_text(e.kind), e.magnitude_minutes,
                       e.schedule_shift_id ? std::to_string(*e.schedule_shift_id) : "-",
                       e.time_shift_id ? std::to_string(*e.time_shift_id) : "-");
  }
  return out;
}

WorkedShift done(std::int64_t id, const std::string& in, const std::string& out, std::int64_t user = 1) {
  return {id, user, at(in), at(out), true};
}
WorkedShift open(std::int64_t id, const std::string& in, std::int64_t user = 1) {
  return {id, user, at(in), {}, false};
}

TEST(ExceptionDetection, FindsEachKindAgainstTheDefaults) {
  const ScheduleWindow nine_to_five{31, 1, at("09:00:00"), at("17:00:00")};
  struct Case {
    const char* name;
    std::vector<ScheduleWindow> plans;
    std::vector<WorkedShift> shifts;
    std::string now;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"six minutes late", {nine_to_five}, {done(7, "09:06:00", "17:00:00")}, "18:00:00", "u1 late 6 s31 t7"},
      {"5 min 59 s is 5 whole minutes", {nine_to_five}, {done(7, "09:05:59", "17:00:00")}, "18:00:00", ""},
      {"six minutes early", {nine_to_five}, {done(7, "09:00:00", "16:54:00")}, "18:00:00", "u1 early_leave 6 s31 t7"},
      {"five minutes early", {nine_to_five}, {done(7, "09:00:00", "16:55:00")}, "18:00:00", ""},
      {"overtime beyond half an hour",
       {nine_to_five},
       {done(7, "08:00:00", "17:31:00")},
       "18:00:00",
       "u1 overtime 91 s31 t7"},
      {"exactly half an hour over", {nine_to_five}, {done(7, "08:30:00", "17:00:00")}, "18:00:00", ""},
      {"a shift on a day off", {}, {done(7, "09:00:00", "17:00:00")}, "18:00:00", "u1 unscheduled_clock_in 0 s- t7"},
      {"one shift over two plans matches the earlier",
       {{41, 1, at("09:00:00"), at("13:00:00")}, {42, 1, at("13:00:00"), at("17:00:00")}},
       {done(7, "09:00:00", "17:00:00")},
       "18:00:00",
       "u1 overtime 240 s41 t7"},
      {"59 seconds of overlap is no match",
       {nine_to_five},
       {done(7, "08:00:00", "09:00:59")},
       "18:00:00",
       "u1 unscheduled_clock_in 0 s- t7; u1 no_show 480 s31 t-"},
      {"a plan ended 30 seconds ago", {nine_to_five}, {}, "17:00:30", ""},
      {"a plan ended a minute ago", {nine_to_five}, {}, "17:01:00", "u1 no_show 480 s31 t-"},
      {"open 16 h 0 min 59 s", {}, {open(7, "00:00:00")}, "16:00:59", "u1 unscheduled_clock_in 0 s- t7"},
      {"open 16 h 1 min",
       {},
       {open(7, "00:00:00")},
       "16:01:00",
       "u1 unscheduled_clock_in 0 s- t7; u1 missing_clock_out 961 s- t7"},
      {"a completed shift without clock-out is never missing one",
       {},
       {{7, 1, at("00:00:00"), {}, true}},
       "23:00:00",
       "u1 unscheduled_clock_in 0 s- t7"},
      {"two late shifts on one plan: the first only",
       {nine_to_five},
       {done(8, "09:20:00", "12:00:00"), done(7, "09:10:00", "09:15:00")},
       "18:00:00",
       "u1 late 10 s31 t7; u1 early_leave 465 s31 t7"},
      {"an open shift runs into overtime", {nine_to_five}, {open(7, "09:00:00")}, "17:31:00", "u1 overtime 31 s31 t7"},
      {"another user's shift covers nothing",
       {nine_to_five},
       {done(7, "09:00:00", "17:00:00", 2)},
       "18:00:00",
       "u1 no_show 480 s31 t-; u2 unscheduled_clock_in 0 s- t7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(detect_exceptions(c.plans, c.shifts, ExceptionThresholds{}, at(c.now))), c.expected) << c.name;
}

TEST(ExceptionDetection, OnCompletionJudgesLatenessOnlyOnceTheShiftIsDone) {
  ExceptionThresholds thresholds;
  thresholds.late_detection = LateDetectionMode::OnCompletion;
  const std::vector<ScheduleWindow> plans{{31, 1, at("09:00:00"), at("17:00:00")}};
  EXPECT_EQ(describe(detect_exceptions(plans, {open(7, "09:06:00")}, thresholds, at("09:30:00"))), "");
  EXPECT_EQ(describe(detect_exceptions(plans, {done(7, "09:06:00", "17:00:00")}, thresholds, at("18:00:00"))),
            "u1 late 6 s31 t7");
}

TEST(ExceptionDetection, SortsByUserPlanShiftAndKind) {
  // Night plan across midnight for user 2, a day plan for user 1; input out of order.
  const std::vector<ScheduleWindow> plans{{52, 2, on("2025-03-07", "22:00:00"), on("2025-03-08", "06:00:00")},
                                          {51, 1, at("09:00:00"), at("17:00:00")}};
  const std::vector<WorkedShift> shifts{{9, 2, on("2025-03-07", "22:30:00"), on("2025-03-08", "05:00:00"), true},
                                        {8, 1, at("09:30:00"), at("16:00:00"), true}};
  EXPECT_EQ(describe(detect_exceptions(plans, shifts, ExceptionThresholds{}, on("2025-03-08", "12:00:00"))),
            "u1 late 30 s51 t8; u1 early_leave 60 s51 t8; u2 late 30 s52 t9; u2 early_leave 60 s52 t9");
}

}  // namespace
}  // namespace pos::staff
