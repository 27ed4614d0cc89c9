// The charge run: monthly periods from the next charge date (clamped month
// steps, the group's end, the 24-period catch-up, periods already charged),
// held sessions of per-session and per-hour enrolments, the preview, dry runs
// and replays, the all-or-nothing generation, and the start-up backfill of
// next charge dates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <string>
#include <vector>

#include "charge_test_support.hpp"
#include "education/education_schema.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

using test::failure_of;
using test::refusal;

class EducationChargeRun : public test::MoneyTest {
 protected:
  // An enrolment of a new student in `group`, billed monthly from `next`.
  std::string monthly(const std::string& group, const std::string& next, const std::string& status = "active",
                      std::int64_t fee = 20000, std::int64_t discount = 1000) {
    const std::string id = seed_enrollment(seed_student("Student " + next), group, status, "monthly", fee, discount);
    exec("UPDATE education_enrollments SET next_charge_date='" + next + "' WHERE id='" + id + "'");
    return id;
  }
  std::string next_of(const std::string& enrollment) {
    return column("education_enrollments", "next_charge_date", enrollment);
  }
  // The due dates of the candidates of one enrolment, in answer order.
  static std::vector<std::string> dues_of(const EducationChargeRunResult& result, const std::string& enrollment) {
    std::vector<std::string> out;
    for (const auto& c : result.candidates)
      if (c.enrollment_id == enrollment) out.push_back(c.due_date);
    return out;
  }
  static std::vector<std::string> months(const std::string& first_year_month, int count, const char* day) {
    std::vector<std::string> out;
    int year = std::stoi(first_year_month.substr(0, 4));
    int month = std::stoi(first_year_month.substr(5, 2));
    for (int i = 0; i < count; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%04d-%02d-%s", year, month, day);
      out.emplace_back(text);
      if (++month == 13) {
        month = 1;
        ++year;
      }
    }
    return out;
  }
};

TEST_F(EducationChargeRun, MonthlyPeriodsFollowTheClampedStepTheGroupEndAndWhatIsCharged) {
  const std::string long_group = seed_group("Long", 100, "2022-01-01", "2025-12-31");
  const std::string short_group = seed_group("Short", 100, "2025-01-01", "2025-02-15");
  const std::string tenth = monthly(long_group, "2025-01-10");
  const std::string last_day = monthly(long_group, "2025-01-31");
  const std::string ending = monthly(short_group, "2025-02-10");
  const std::string neglected = monthly(long_group, "2022-10-10");
  const std::string gaps = monthly(long_group, "2025-01-10");
  // A voided January is billed again; a live February keeps its place.
  seed_charge(column("education_enrollments", "student_id", gaps), 19000, "2025-01-10", gaps, "month:2025-01", "void");
  seed_charge(column("education_enrollments", "student_id", gaps), 19000, "2025-02-10", gaps, "month:2025-02");
  const std::string paused = monthly(long_group, "2025-01-10", "paused");
  const std::string free_place = monthly(long_group, "2025-01-10", "active", 20000, 20000);
  const std::string future = monthly(long_group, "2025-04-01");

  struct Case {
    std::string enrollment;
    std::vector<std::string> dues;
    std::string next_after;
  };
  const std::vector<Case> cases = {
      {tenth, {"2025-01-10", "2025-02-10", "2025-03-10"}, "2025-04-10"},
      {last_day, {"2025-01-31", "2025-02-28", "2025-03-28"}, "2025-04-28"},
      {ending, {"2025-02-10"}, "<null>"},
      {neglected, months("2022-10", 24, "10"), "2024-10-10"},
      {gaps, {"2025-01-10", "2025-03-10"}, "2025-04-10"},
      {paused, {}, "2025-01-10"},
      {free_place, {}, "2025-01-10"},
      {future, {}, "2025-04-01"},
  };
  auto result = run("2025-03-31");
  ASSERT_TRUE(result) << result.error().message;
  std::size_t expected_total = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enrollment);
    EXPECT_EQ(dues_of(*result, c.enrollment), c.dues);
    EXPECT_EQ(next_of(c.enrollment), c.next_after);
    expected_total += c.dues.size();
  }
  EXPECT_EQ(result->candidates.size(), expected_total);
  EXPECT_EQ(result->created_count, static_cast<std::int64_t>(expected_total));
  EXPECT_EQ(result->skipped_existing, 0);
  EXPECT_FALSE(result->dry_run);
  EXPECT_EQ(result->as_of_date, "2025-03-31");

  // Candidates come oldest next charge date first, and each is the charge made.
  EXPECT_EQ(result->candidates.front().enrollment_id, neglected);
  const auto& c = result->candidates.back();
  EXPECT_EQ(c.billing_mode, "monthly");
  EXPECT_EQ(c.amount_cents, 19000);
  for (std::size_t i = 0; i < result->candidates.size(); ++i) {
    const auto& candidate = result->candidates[i];
    const std::string& id = result->created_charge_ids[i];
    EXPECT_EQ(column("education_charges", "billing_period_key", id), candidate.billing_period_key);
    EXPECT_EQ(column("education_charges", "due_date", id), candidate.due_date);
    EXPECT_EQ(column("education_charges", "description", id), candidate.description);
    EXPECT_EQ(column("education_charges", "amount_cents", id), "19000");
    EXPECT_EQ(column("education_charges", "enrollment_id", id), candidate.enrollment_id);
  }
  // 24 catch-up periods, then the five of the two enrolments due on the
  // 10th, then the 31st's periods.
  const auto& february = result->candidates[24 + 5 + 1];
  EXPECT_EQ(february.enrollment_id, last_day);
  EXPECT_EQ(february.billing_period_key, "month:2025-02");
  EXPECT_EQ(february.description, "Monthly course fee - 2025-02");
  EXPECT_EQ(february.group_name, "Long");
  EXPECT_EQ(february.student_name, "Student 2025-01-31");
  EXPECT_EQ(column("education_enrollments", "version", last_day), "4");  // one step per charge

  EXPECT_EQ(audit_rows("education.charges.generated"), 1);
  EXPECT_EQ(text("SELECT details FROM audit_log WHERE action='education.charges.generated'"),
            "{\"as_of_date\":\"2025-03-31\",\"created_count\":" + std::to_string(expected_total) +
                ",\"skipped_existing\":0}");

  // The neglected enrolment catches up on the next run; nothing else is due.
  auto second = run("2025-03-31");
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(dues_of(*second, neglected), months("2024-10", 6, "10"));
  EXPECT_EQ(second->candidates.size(), 6u);
  EXPECT_EQ(next_of(neglected), "2025-04-10");
}

TEST_F(EducationChargeRun, HeldSessionsAreBilledOncePerSessionAndPerHourPairsBoth) {
  const std::string group = seed_group("Lab", 100, "2025-01-01", "2025-12-31", "per_session", 3000);
  const std::string per_session = seed_enrollment(seed_student("Session Sara"), group, "trial", "per_session", 3000, 500);
  const std::string per_hour = seed_enrollment(seed_student("Hour Hamid"), group, "active", "per_hour", 4000, 0);
  seed_enrollment(seed_student("Paused Paul"), group, "paused", "per_session", 3000, 0);
  seed_enrollment(seed_student("Free Fatima"), group, "active", "per_hour", 3000, 3000);

  const std::string early = seed_session(group, "2025-03-03", "09:00", "held");
  const std::string late = seed_session(group, "2025-03-03", "14:00", "completed");
  const std::string voided = seed_session(group, "2025-03-04", "09:00", "held");
  const std::string charged = seed_session(group, "2025-03-05", "09:00", "held");
  const std::string legacy = seed_session(group, "2025-03-06", "09:00", "held");
  seed_session(group, "2025-03-07", "09:00", "cancelled_center");
  seed_session(group, "2025-03-08", "09:00", "scheduled");
  seed_session(group, "2025-04-01", "09:00", "held");  // after the as-of date
  const std::string sara = column("education_enrollments", "student_id", per_session);
  const std::string hamid = column("education_enrollments", "student_id", per_hour);
  seed_charge(sara, 2500, "2025-03-04", per_session, "session:" + voided, "void");
  seed_charge(sara, 2500, "2025-03-05", per_session, "session:" + charged);
  seed_charge(hamid, 4000, "2025-03-05", per_hour, "session:" + charged);
  // A charge of the older per-day key marks that day's sessions as billed.
  seed_charge(hamid, 4000, "2025-03-06", per_hour, "hour:2025-03-06");

  struct Expected {
    std::string due, start, enrollment, session, description;
    std::int64_t amount;
  };
  std::vector<Expected> expected = {
      {"2025-03-03", "09:00", per_session, early, "Session fee - 2025-03-03 09:00", 2500},
      {"2025-03-03", "09:00", per_hour, early, "Hourly course fee - 2025-03-03", 4000},
      {"2025-03-03", "14:00", per_session, late, "Session fee - 2025-03-03 14:00", 2500},
      {"2025-03-03", "14:00", per_hour, late, "Hourly course fee - 2025-03-03", 4000},
      {"2025-03-04", "09:00", per_session, voided, "Session fee - 2025-03-04 09:00", 2500},
      {"2025-03-04", "09:00", per_hour, voided, "Hourly course fee - 2025-03-04", 4000},
      {"2025-03-06", "09:00", per_session, legacy, "Session fee - 2025-03-06 09:00", 2500},
  };
  // Session date, start time, then enrolment id.
  std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return std::tie(a.due, a.start, a.enrollment) < std::tie(b.due, b.start, b.enrollment);
  });
  auto preview = db_education_preview_charge_run(database(), "2025-03-31");
  ASSERT_TRUE(preview) << preview.error().message;
  auto result = run("2025-03-31");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(preview->candidates, result->candidates);
  ASSERT_EQ(result->candidates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& got = result->candidates[i];
    EXPECT_EQ(got.enrollment_id, expected[i].enrollment);
    EXPECT_EQ(got.billing_period_key, "session:" + expected[i].session);
    EXPECT_EQ(got.due_date, expected[i].due);
    EXPECT_EQ(got.description, expected[i].description);
    EXPECT_EQ(got.amount_cents, expected[i].amount);
  }
  EXPECT_EQ(result->created_count, 7);
  EXPECT_EQ(result->skipped_existing, 0);
  EXPECT_EQ(next_of(per_hour), "<null>");  // session billing keeps no position

  // Everything held is billed now; a voided session charge is billed again.
  auto nothing = run("2025-03-31");
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->candidates.empty());
  exec("UPDATE education_charges SET status='void' WHERE id='" + result->created_charge_ids[0] + "'");
  auto again = db_education_preview_charge_run(database(), "2025-03-31");
  ASSERT_TRUE(again);
  ASSERT_EQ(again->candidates.size(), 1u);
  EXPECT_EQ(again->candidates[0].billing_period_key, "session:" + early);
}

TEST_F(EducationChargeRun, DryRunsAndReplaysAnswerTheStoredResult) {
  const std::string group = seed_group("Long", 100, "2025-01-01", "2025-12-31");
  const std::string enrollment = monthly(group, "2025-02-10");
  const std::string student = column("education_enrollments", "student_id", enrollment);

  EXPECT_EQ(failure_of(db_education_preview_charge_run(database(), "2025-3-1")),
            refusal("As-of date must use YYYY-MM-DD"));
  EXPECT_EQ(failure_of(run("31/03/2025")), refusal("As-of date must use YYYY-MM-DD"));
  auto empty = db_education_preview_charge_run(database(), "2025-01-31");
  ASSERT_TRUE(empty);
  EXPECT_EQ(json::to_text(*empty),
            "{\"as_of_date\":\"2025-01-31\",\"dry_run\":true,\"candidates\":[],\"created_charge_ids\":[],"
            "\"created_count\":0,\"skipped_existing\":0}");

  auto dry = run("2025-03-31", true, "dry-key");
  ASSERT_TRUE(dry) << dry.error().message;
  EXPECT_TRUE(dry->dry_run);
  EXPECT_EQ(dues_of(*dry, enrollment), (std::vector<std::string>{"2025-02-10", "2025-03-10"}));
  EXPECT_TRUE(dry->created_charge_ids.empty());
  EXPECT_EQ(count("education_charges"), 0);
  EXPECT_EQ(next_of(enrollment), "2025-02-10");
  EXPECT_EQ(audit_rows("education.charges.generated"), 0);
  EXPECT_EQ(count("education_idempotency_operations"), 1);

  // The data moves on; the dry run's key still answers what it found.
  seed_charge(student, 19000, "2025-02-10", enrollment, "month:2025-02");
  auto replayed = run("2025-03-31", true, "dry-key");
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *dry);
  EXPECT_EQ(failure_of(run("2025-03-31", false, "dry-key")),
            refusal("IDEMPOTENCY_KEY_REUSED_WITH_DIFFERENT_REQUEST"));

  const std::string lab = seed_group("Lab", 10, "2025-01-01", "2025-12-31", "per_session");
  seed_enrollment(seed_student("Session"), lab, "active", "per_session", 3000);
  auto real = run("2025-03-31", false, "real-key");
  ASSERT_TRUE(real);
  EXPECT_EQ(dues_of(*real, enrollment), (std::vector<std::string>{"2025-03-10"}));
  EXPECT_EQ(real->candidates.size(), 1u);
  seed_session(lab, "2025-03-11");  // held since: a new run would bill it
  auto real_again = run("2025-03-31", false, "real-key");
  ASSERT_TRUE(real_again);
  EXPECT_EQ(*real_again, *real);
  EXPECT_EQ(count("education_charges"), 2);
  EXPECT_EQ(audit_rows("education.charges.generated"), 1);

  exec("UPDATE education_idempotency_operations SET result_json='{\"as_of_date\":\"2025-03-31\"}' "
       "WHERE idempotency_key='real-key'");
  EXPECT_EQ(failure_of(run("2025-03-31", false, "real-key")), refusal("Stored charge-run result is invalid"));
}

TEST_F(EducationChargeRun, AnUnreadableStoredDateFailsTheWholeRun) {
  const std::string group = seed_group("Long", 100, "2025-01-01", "2025-12-31");
  const std::string good = monthly(group, "2025-01-10");
  struct Case {
    std::string sql;
    std::string message;
  };
  const std::string bad = monthly(group, "2025-01-20");
  const std::string lab = seed_group("Lab", 10, "2025-01-01", "2025-12-31", "per_session");
  seed_enrollment(seed_student("Session"), lab, "active", "per_session", 3000);
  const Case cases[] = {
      {"UPDATE education_enrollments SET next_charge_date='2025-02-30' WHERE id='" + bad + "'",
       "Next charge date must use YYYY-MM-DD"},
      {"UPDATE education_groups SET end_date='2025-12-31 ' WHERE id='" + group + "'", "Group end date must use YYYY-MM-DD"},
      {"INSERT INTO education_sessions(id,group_id,session_date,start_time,end_time,status,created_at,updated_at) "
       "VALUES ('s-bad','" + lab + "','2025-02-3','09:00','10:00','held','t','t')",
       "Session date must use YYYY-MM-DD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    exec("UPDATE education_enrollments SET next_charge_date='2025-01-20' WHERE id='" + bad + "';"
         "UPDATE education_groups SET end_date='2025-12-31' WHERE id='" + group + "';"
         "DELETE FROM education_sessions;");
    exec(c.sql);
    EXPECT_EQ(failure_of(run("2025-03-31")), refusal(c.message));
    EXPECT_EQ(failure_of(db_education_preview_charge_run(database(), "2025-03-31")), refusal(c.message));
    EXPECT_EQ(count("education_charges"), 0);
    EXPECT_EQ(next_of(good), "2025-01-10");
  }
  EXPECT_EQ(audit_rows("education.charges.generated"), 0);
}

TEST_F(EducationChargeRun, BackfillContinuesOneClampedMonthAfterTheLastLiveCharge) {
  const std::string group = seed_group("Long", 100, "2024-09-01", "2025-06-30");
  const std::string short_group = seed_group("Short", 100, "2024-09-01", "2025-02-15");
  struct Case {
    std::string group;
    std::vector<std::pair<std::string, std::string>> charges;  // due date, status
    std::string next_before;
    std::string next_after;
  };
  const Case cases[] = {
      {group, {{"2024-12-31", "paid"}, {"2025-01-31", "open"}}, "", "2025-02-28"},
      {group, {{"2025-01-15", "open"}, {"2025-02-15", "void"}}, "", "2025-02-15"},
      {short_group, {{"2025-01-31", "open"}}, "NULL", "<null>"},
      {group, {{"2025-01-31", "open"}}, "2025-05-05", "2025-05-05"},
      {group, {}, "", ""},
  };
  std::vector<std::string> ids;
  for (const auto& c : cases) {
    const std::string id = seed_enrollment(seed_student("Old"), c.group, "active", "monthly");
    const std::string student = column("education_enrollments", "student_id", id);
    const std::string next = c.next_before == "NULL" ? "NULL" : "'" + c.next_before + "'";
    exec("UPDATE education_enrollments SET next_charge_date=" + next + " WHERE id='" + id + "'");
    for (const auto& [due, status] : c.charges)
      seed_charge(student, 20000, due, id, "month:" + due.substr(0, 7) + (status == "void" ? "-v" : ""), status);
    ids.push_back(id);
  }
  {
    auto g = guard();
    auto done = migrate_education_billing_periods(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(next_of(ids[i]), cases[i].next_after);
  }
}

}  // namespace
}  // namespace pos::education
