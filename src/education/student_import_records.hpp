// The student import's checked rows and its preview: what a commit of the
// same rows would do, row by row, and the counts over all rows. Only
// written; the commit checks the rows again rather than trusting these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "education/money_records.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationImportPreviewRow {
  std::int64_t row_number = 0;
  std::string student_full_name;
  std::string education_level;
  std::string phone;
  std::string guardian_name;
  std::string guardian_relationship;
  std::string guardian_phone;
  std::string group_name;
  std::string subject;
  std::int64_t opening_balance_cents = 0;
  std::string notes;
  std::string status;  // "ok", "warning", "error"
  std::vector<std::string> messages;
  std::optional<std::string> matched_student_id;
  std::optional<std::string> matched_group_id;
  bool will_create_student = false;
  bool will_create_guardian = false;
  bool will_enroll = false;
  bool will_create_opening_balance = false;
  friend bool operator==(const EducationImportPreviewRow&, const EducationImportPreviewRow&) = default;
};
POS_RECORD(EducationImportPreviewRow, "EducationImportPreviewRow",
           field("row_number", &EducationImportPreviewRow::row_number, required),
           field("student_full_name", &EducationImportPreviewRow::student_full_name, required),
           field("education_level", &EducationImportPreviewRow::education_level, required),
           field("phone", &EducationImportPreviewRow::phone, required),
           field("guardian_name", &EducationImportPreviewRow::guardian_name, required),
           field("guardian_relationship", &EducationImportPreviewRow::guardian_relationship, required),
           field("guardian_phone", &EducationImportPreviewRow::guardian_phone, required),
           field("group_name", &EducationImportPreviewRow::group_name, required),
           field("subject", &EducationImportPreviewRow::subject, required),
           field("opening_balance_cents", &EducationImportPreviewRow::opening_balance_cents, required),
           field("notes", &EducationImportPreviewRow::notes, required),
           field("status", &EducationImportPreviewRow::status, required),
           field("messages", &EducationImportPreviewRow::messages, required),
           field("matched_student_id", &EducationImportPreviewRow::matched_student_id, optional),
           field("matched_group_id", &EducationImportPreviewRow::matched_group_id, optional),
           field("will_create_student", &EducationImportPreviewRow::will_create_student, required),
           field("will_create_guardian", &EducationImportPreviewRow::will_create_guardian, required),
           field("will_enroll", &EducationImportPreviewRow::will_enroll, required),
           field("will_create_opening_balance", &EducationImportPreviewRow::will_create_opening_balance, required));

struct EducationImportPreview {
  std::vector<EducationImportPreviewRow> rows;
  std::int64_t ok_count = 0;
  std::int64_t warning_count = 0;
  std::int64_t error_count = 0;
  std::int64_t will_create_students = 0;
  std::int64_t will_create_guardians = 0;
  std::int64_t will_enroll = 0;
  std::int64_t will_create_opening_balances = 0;
  friend bool operator==(const EducationImportPreview&, const EducationImportPreview&) = default;
};
POS_RECORD(EducationImportPreview, "EducationImportPreview",
           field("rows", &EducationImportPreview::rows, required),
           field("ok_count", &EducationImportPreview::ok_count, required),
           field("warning_count", &EducationImportPreview::warning_count, required),
           field("error_count", &EducationImportPreview::error_count, required),
           field("will_create_students", &EducationImportPreview::will_create_students, required),
           field("will_create_guardians", &EducationImportPreview::will_create_guardians, required),
           field("will_enroll", &EducationImportPreview::will_enroll, required),
           field("will_create_opening_balances", &EducationImportPreview::will_create_opening_balances, required));

}  // namespace pos::education
