// The answers of the centre's reports: finance, teacher workload,
// attendance, the day's dashboard and the exceptions list. Only written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/json.hpp"

namespace pos::education {

struct EducationFinanceReport {
  std::string date_from;
  std::string date_to;
  std::int64_t open_charges_count = 0;
  std::int64_t open_balance_cents = 0;
  std::int64_t collected_cents = 0;
  std::int64_t payments_count = 0;
  std::int64_t voided_charges_count = 0;
  std::int64_t active_students = 0;
  std::int64_t active_enrollments = 0;
  std::int64_t overdue_0_30_cents = 0;
  std::int64_t overdue_31_60_cents = 0;
  std::int64_t overdue_61_plus_cents = 0;
  std::int64_t overdue_accounts = 0;
  friend bool operator==(const EducationFinanceReport&, const EducationFinanceReport&) = default;
};
POS_RECORD(EducationFinanceReport, "EducationFinanceReport",
           field("date_from", &EducationFinanceReport::date_from, required),
           field("date_to", &EducationFinanceReport::date_to, required),
           field("open_charges_count", &EducationFinanceReport::open_charges_count, required),
           field("open_balance_cents", &EducationFinanceReport::open_balance_cents, required),
           field("collected_cents", &EducationFinanceReport::collected_cents, required),
           field("payments_count", &EducationFinanceReport::payments_count, required),
           field("voided_charges_count", &EducationFinanceReport::voided_charges_count, required),
           field("active_students", &EducationFinanceReport::active_students, required),
           field("active_enrollments", &EducationFinanceReport::active_enrollments, required),
           field("overdue_0_30_cents", &EducationFinanceReport::overdue_0_30_cents, required),
           field("overdue_31_60_cents", &EducationFinanceReport::overdue_31_60_cents, required),
           field("overdue_61_plus_cents", &EducationFinanceReport::overdue_61_plus_cents, required),
           field("overdue_accounts", &EducationFinanceReport::overdue_accounts, required));

struct EducationTeacherWorkloadRow {
  std::string teacher_key;  // "user:<id>", "name:<lower-cased name>" or "unassigned"
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::int64_t active_groups = 0;
  std::int64_t sessions_count = 0;
  std::int64_t session_minutes = 0;
  std::int64_t expected_marks = 0;
  std::int64_t unmarked_count = 0;
  std::int64_t present_count = 0;
  std::int64_t absent_count = 0;
  std::int64_t rooms_used = 0;
  friend bool operator==(const EducationTeacherWorkloadRow&, const EducationTeacherWorkloadRow&) = default;
};
POS_RECORD(EducationTeacherWorkloadRow, "EducationTeacherWorkloadRow",
           field("teacher_key", &EducationTeacherWorkloadRow::teacher_key, required),
           field("teacher_user_id", &EducationTeacherWorkloadRow::teacher_user_id, optional),
           field("teacher_name", &EducationTeacherWorkloadRow::teacher_name, required),
           field("active_groups", &EducationTeacherWorkloadRow::active_groups, required),
           field("sessions_count", &EducationTeacherWorkloadRow::sessions_count, required),
           field("session_minutes", &EducationTeacherWorkloadRow::session_minutes, required),
           field("expected_marks", &EducationTeacherWorkloadRow::expected_marks, required),
           field("unmarked_count", &EducationTeacherWorkloadRow::unmarked_count, required),
           field("present_count", &EducationTeacherWorkloadRow::present_count, required),
           field("absent_count", &EducationTeacherWorkloadRow::absent_count, required),
           field("rooms_used", &EducationTeacherWorkloadRow::rooms_used, required));
using TeacherWorkload = EducationTeacherWorkloadRow;

struct TeacherReport {
  std::string date_from;
  std::string date_to;
  std::vector<EducationTeacherWorkloadRow> teachers;
  friend bool operator==(const TeacherReport&, const TeacherReport&) = default;
};
POS_RECORD(TeacherReport, "TeacherReport",
           field("date_from", &TeacherReport::date_from, required),
           field("date_to", &TeacherReport::date_to, required),
           field("teachers", &TeacherReport::teachers, required));

struct EducationAttendanceReport {
  std::string date_from;
  std::string date_to;
  std::int64_t sessions_count = 0;
  std::int64_t expected_marks = 0;
  std::int64_t marked_count = 0;
  std::int64_t present_count = 0;
  std::int64_t absent_count = 0;
  std::int64_t late_count = 0;
  std::int64_t unmarked_count = 0;
  std::int64_t attendance_rate_bps = 0;
  friend bool operator==(const EducationAttendanceReport&, const EducationAttendanceReport&) = default;
};
POS_RECORD(EducationAttendanceReport, "EducationAttendanceReport",
           field("date_from", &EducationAttendanceReport::date_from, required),
           field("date_to", &EducationAttendanceReport::date_to, required),
           field("sessions_count", &EducationAttendanceReport::sessions_count, required),
           field("expected_marks", &EducationAttendanceReport::expected_marks, required),
           field("marked_count", &EducationAttendanceReport::marked_count, required),
           field("present_count", &EducationAttendanceReport::present_count, required),
           field("absent_count", &EducationAttendanceReport::absent_count, required),
           field("late_count", &EducationAttendanceReport::late_count, required),
           field("unmarked_count", &EducationAttendanceReport::unmarked_count, required),
           field("attendance_rate_bps", &EducationAttendanceReport::attendance_rate_bps, required));

struct EducationDashboard {
  std::string as_of_date;
  std::int64_t sessions_today = 0;
  std::int64_t unmarked_attendance = 0;
  std::int64_t present_today = 0;
  std::int64_t overdue_accounts = 0;
  std::int64_t overdue_balance_cents = 0;
  std::int64_t open_balance_cents = 0;
  std::int64_t new_students_7d = 0;
  std::int64_t charge_run_due = 0;
  std::int64_t near_capacity_groups = 0;
  friend bool operator==(const EducationDashboard&, const EducationDashboard&) = default;
};
POS_RECORD(EducationDashboard, "EducationDashboard",
           field("as_of_date", &EducationDashboard::as_of_date, required),
           field("sessions_today", &EducationDashboard::sessions_today, required),
           field("unmarked_attendance", &EducationDashboard::unmarked_attendance, required),
           field("present_today", &EducationDashboard::present_today, required),
           field("overdue_accounts", &EducationDashboard::overdue_accounts, required),
           field("overdue_balance_cents", &EducationDashboard::overdue_balance_cents, required),
           field("open_balance_cents", &EducationDashboard::open_balance_cents, required),
           field("new_students_7d", &EducationDashboard::new_students_7d, required),
           field("charge_run_due", &EducationDashboard::charge_run_due, required),
           field("near_capacity_groups", &EducationDashboard::near_capacity_groups, required));

struct EducationExceptionRecord {
  std::string kind;
  std::string severity;     // "critical", "warning", "info"
  std::string entity_type;  // "session", "group", "center"
  std::string entity_id;
  std::string group_id;
  std::string session_id;
  std::string label;
  std::string secondary_label;
  std::int64_t metric = 0;
  friend bool operator==(const EducationExceptionRecord&, const EducationExceptionRecord&) = default;
};
POS_RECORD(EducationExceptionRecord, "EducationExceptionRecord",
           field("kind", &EducationExceptionRecord::kind, required),
           field("severity", &EducationExceptionRecord::severity, required),
           field("entity_type", &EducationExceptionRecord::entity_type, required),
           field("entity_id", &EducationExceptionRecord::entity_id, required),
           field("group_id", &EducationExceptionRecord::group_id, required),
           field("session_id", &EducationExceptionRecord::session_id, required),
           field("label", &EducationExceptionRecord::label, required),
           field("secondary_label", &EducationExceptionRecord::secondary_label, required),
           field("metric", &EducationExceptionRecord::metric, required));
using EducationExceptionItem = EducationExceptionRecord;

struct EducationExceptionList {
  std::string as_of_date;
  std::vector<EducationExceptionRecord> items;
  friend bool operator==(const EducationExceptionList&, const EducationExceptionList&) = default;
};
POS_RECORD(EducationExceptionList, "EducationExceptionList",
           field("as_of_date", &EducationExceptionList::as_of_date, required),
           field("items", &EducationExceptionList::items, required));

}  // namespace pos::education
