#include "education/student_import_check.hpp"

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/student_import_parse.hpp"
#include "education/write_frame.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kStudentsByNameAndPhone =
    "SELECT id FROM education_students WHERE full_name=?1 COLLATE NOCASE AND phone=?2 COLLATE NOCASE "
    "AND status<>'archived' LIMIT 3";
constexpr std::string_view kStudentsByName =
    "SELECT id FROM education_students WHERE full_name=?1 COLLATE NOCASE AND status<>'archived' LIMIT 3";
constexpr std::string_view kPrimaryGuardian =
    "SELECT 1 FROM education_student_guardians WHERE student_id=?1 AND is_primary=1 LIMIT 1";
constexpr std::string_view kGroupMatches =
    "SELECT id,capacity,(SELECT COUNT(*) FROM education_enrollments e "
    "WHERE e.group_id=g.id AND e.status IN ('trial','active','paused')) "
    "FROM education_groups g WHERE g.name=?1 COLLATE NOCASE AND g.status IN ('draft','active') "
    "AND (?2='' OR g.subject=?2 COLLATE NOCASE) LIMIT 3";
constexpr std::string_view kOpenEnrollment =
    "SELECT 1 FROM education_enrollments WHERE student_id=?1 AND group_id=?2 "
    "AND status IN ('trial','active','paused') LIMIT 1";
constexpr std::string_view kLiveOpeningBalance =
    "SELECT 1 FROM education_charges WHERE billing_period_key=?1 AND status<>'void' LIMIT 1";

struct GroupMatch {
  std::string id;
  std::int64_t capacity = 0;
  std::int64_t enrolled = 0;
};

Result<GroupMatch> read_group_match(const db::Row& row) {
  return GroupMatch{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_int64(2))};
}

std::string trimmed(std::string_view text) { return std::string(db::trim_unicode(text)); }

Result<bool> exists(db::Connection& connection, std::string_view sql, std::initializer_list<db::Param> params) {
  auto found = TRY(db::query_optional_row(connection, sql, params, db::read_int64));
  return found.has_value();
}

// What the rows checked so far will create: the file's own effects, which
// the database cannot show yet.
struct PlannedByFile {
  std::unordered_set<std::string> student_keys;           // name|phone, ASCII lower case
  std::map<std::string, std::int64_t> enrolments_by_group;  // group id -> planned enrolments
  std::set<std::pair<std::string, std::string>> enrolled;   // (existing student, group)
  std::unordered_set<std::string> primary_guardian_for;     // existing students given one
  std::unordered_set<std::string> opening_balance_for;      // existing students given one
};

class RowCheck {
 public:
  explicit RowCheck(EducationImportPreviewRow& row) : row_(row) { row_.status = "ok"; }

  void error(std::string message) {
    row_.messages.push_back(std::move(message));
    row_.status = "error";
  }
  void warning(std::string message) {
    row_.messages.push_back(std::move(message));
    if (row_.status == "ok") row_.status = "warning";
  }
  bool in_error() const { return row_.status == "error"; }

  // A field check: its failure text (already "Invalid parameter name: ..."),
  // as the frame gives the module's refusals, is the row's error; the value
  // then counts as empty.
  std::string field(Result<std::string> checked) {
    if (checked) return std::move(*checked);
    error(checked.error().message);
    return {};
  }

 private:
  EducationImportPreviewRow& row_;
};

Result<EducationImportPreviewRow> check_row(db::Connection& connection, const EducationImportCommitRow& input,
                                            PlannedByFile& planned) {
  EducationImportPreviewRow row;
  row.row_number = input.row_number;
  row.student_full_name = trimmed(input.student_full_name);
  row.education_level = trimmed(input.education_level);
  row.phone = trimmed(input.phone);
  row.guardian_name = trimmed(input.guardian_name);
  row.guardian_relationship = trimmed(input.guardian_relationship);
  row.guardian_phone = trimmed(input.guardian_phone);
  row.group_name = trimmed(input.group_name);
  row.subject = trimmed(input.subject);
  row.opening_balance_cents = input.opening_balance_cents;
  row.notes = trimmed(input.notes);
  RowCheck check(row);

  const std::string name = check.field(require_text_field(input.student_full_name, "Student name", 160));
  check.field(require_text_field(input.education_level, "Education level", 100));
  const std::string phone = check.field(limit_text_field(input.phone, "Phone", 40));
  check.field(limit_text_field(input.notes, "Notes", 2000));
  if (input.opening_balance_cents < 0) check.error("Opening balance cannot be negative");

  if (!name.empty()) {
    // Recorded whatever the row's status, so a copy of a faulty row is still
    // a duplicate.
    const std::string key = db::ascii_lower(name) + "|" + db::ascii_lower(phone);
    if (!planned.student_keys.insert(key).second) {
      check.error("Duplicate student row in this import file (same name and phone)");
    }
  }

  if (!check.in_error()) {
    // Without a phone any student of that name is the same person.
    std::vector<std::string> matches;
    if (phone.empty()) {
      matches = TRY(db::query_rows(connection, kStudentsByName, {name}, db::read_text));
    } else {
      matches = TRY(db::query_rows(connection, kStudentsByNameAndPhone, {name, phone}, db::read_text));
    }
    if (matches.empty()) {
      row.will_create_student = true;
    } else if (matches.size() == 1) {
      row.matched_student_id = matches.front();
      check.warning("Existing student matched; will reuse instead of creating a duplicate");
    } else {
      check.error("Multiple existing students match this name/phone");
    }
  }

  const bool has_guardian_name = !row.guardian_name.empty();
  const bool has_guardian_phone = !row.guardian_phone.empty();
  if (has_guardian_name && has_guardian_phone) {
    if (character_count(row.guardian_name) > 160 || character_count(row.guardian_phone) > 40) {
      check.error("Guardian name or phone is too long");
    } else if (character_count(row.guardian_relationship) > 60) {
      check.error("Guardian relationship is too long");
    } else if (row.matched_student_id) {
      const std::string& student = *row.matched_student_id;
      if (planned.primary_guardian_for.contains(student) ||
          TRY(exists(connection, kPrimaryGuardian, {student}))) {
        check.warning("Existing student already has a primary guardian; guardian columns ignored");
      } else {
        row.will_create_guardian = true;
      }
    } else {
      row.will_create_guardian = row.will_create_student;
    }
  } else if (has_guardian_name || has_guardian_phone || !row.guardian_relationship.empty()) {
    check.error("Guardian requires both name and phone");
  }

  if (!row.group_name.empty()) {
    const std::vector<GroupMatch> groups =
        TRY(db::query_rows(connection, kGroupMatches, {row.group_name, row.subject}, read_group_match));
    if (groups.empty()) {
      check.warning("Group name does not match an existing group; enrollment skipped");
    } else if (groups.size() > 1) {
      check.warning("Multiple groups match this name; enrollment skipped");
    } else {
      const GroupMatch& group = groups.front();
      const auto planned_here = planned.enrolments_by_group.find(group.id);
      const std::int64_t enrolled =
          group.enrolled + (planned_here == planned.enrolments_by_group.end() ? 0 : planned_here->second);
      if (enrolled >= group.capacity) {
        check.warning("Matched group is at capacity; enrollment skipped");
      } else if (row.will_create_student) {
        row.matched_group_id = group.id;
        row.will_enroll = true;
      } else if (row.matched_student_id) {
        const std::string& student = *row.matched_student_id;
        if (planned.enrolled.contains({student, group.id}) ||
            TRY(exists(connection, kOpenEnrollment, {student, group.id}))) {
          check.warning("Student is already enrolled in this group");
        } else {
          row.matched_group_id = group.id;
          row.will_enroll = true;
        }
      }
    }
  } else if (!row.subject.empty()) {
    check.warning("Subject provided without group_name; enrollment skipped");
  }

  if (input.opening_balance_cents > 0 && !check.in_error()) {
    if (!row.matched_student_id) {
      row.will_create_opening_balance = row.will_create_student;
    } else {
      const std::string& student = *row.matched_student_id;
      if (planned.opening_balance_for.contains(student) ||
          TRY(exists(connection, kLiveOpeningBalance, {"opening:" + student}))) {
        check.warning("Opening balance already exists for this student; charge skipped");
      } else {
        row.will_create_opening_balance = true;
      }
    }
  }

  if (check.in_error()) {
    row.will_create_student = false;
    row.will_create_guardian = false;
    row.will_enroll = false;
    row.will_create_opening_balance = false;
    row.matched_group_id.reset();
    return row;
  }

  if (row.will_enroll) {
    ++planned.enrolments_by_group[*row.matched_group_id];
    if (row.matched_student_id) planned.enrolled.insert({*row.matched_student_id, *row.matched_group_id});
  }
  if (row.matched_student_id) {
    if (row.will_create_guardian) planned.primary_guardian_for.insert(*row.matched_student_id);
    if (row.will_create_opening_balance) planned.opening_balance_for.insert(*row.matched_student_id);
  }
  return row;
}

}  // namespace

Result<std::vector<EducationImportPreviewRow>> check_import_rows(db::Connection& connection,
                                                                 const std::vector<EducationImportCommitRow>& rows) {
  if (rows.size() > kImportRowLimit) return refuse(import_row_limit_message());
  PlannedByFile planned;
  std::vector<EducationImportPreviewRow> checked;
  checked.reserve(rows.size());
  for (const EducationImportCommitRow& row : rows) checked.push_back(TRY(check_row(connection, row, planned)));
  return checked;
}

EducationImportPreview summarize_import_preview(std::vector<EducationImportPreviewRow> rows) {
  EducationImportPreview preview;
  for (const EducationImportPreviewRow& row : rows) {
    if (row.status == "ok") ++preview.ok_count;
    if (row.status == "warning") ++preview.warning_count;
    if (row.status == "error") ++preview.error_count;
    preview.will_create_students += row.will_create_student ? 1 : 0;
    preview.will_create_guardians += row.will_create_guardian ? 1 : 0;
    preview.will_enroll += row.will_enroll ? 1 : 0;
    preview.will_create_opening_balances += row.will_create_opening_balance ? 1 : 0;
  }
  preview.rows = std::move(rows);
  return preview;
}

Result<EducationImportPreview> db_education_preview_import(const db::Database& database, std::string_view csv_text) {
  const std::vector<EducationImportCommitRow> rows = TRY(parse_import_csv(csv_text));
  auto guard = TRY(database.conn());
  return summarize_import_preview(TRY(check_import_rows(*guard, rows)));
}

}  // namespace pos::education
