// Students as they come in (creation, detail edit, status and pipeline
// changes) and as every student operation and list answers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "education/guardian_records.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

struct EducationStudentInput {
  std::string full_name;
  std::string birth_date;
  std::string institution;
  std::string education_level;
  std::string stream;
  std::string phone;
  std::string notes;
  std::string pipeline_status = default_pipeline_status();
  std::string source;
  std::optional<EducationGuardianInput> guardian;
  std::string idempotency_key;
  friend bool operator==(const EducationStudentInput&, const EducationStudentInput&) = default;
};
POS_RECORD(EducationStudentInput, "EducationStudentInput",
           field("full_name", &EducationStudentInput::full_name, required),
           field("birth_date", &EducationStudentInput::birth_date, default_value),
           field("institution", &EducationStudentInput::institution, default_value),
           field("education_level", &EducationStudentInput::education_level, required),
           field("stream", &EducationStudentInput::stream, default_value),
           field("phone", &EducationStudentInput::phone, default_value),
           field("notes", &EducationStudentInput::notes, default_value),
           field("pipeline_status", &EducationStudentInput::pipeline_status, defaulted_by(default_pipeline_status)),
           field("source", &EducationStudentInput::source, default_value),
           field("guardian", &EducationStudentInput::guardian, optional),
           field("idempotency_key", &EducationStudentInput::idempotency_key, required));

struct EducationStudentUpdateInput {
  std::string id;
  std::string full_name;
  std::string birth_date;
  std::string institution;
  std::string education_level;
  std::string stream;
  std::string phone;
  std::string notes;
  std::int64_t expected_version = 0;
  friend bool operator==(const EducationStudentUpdateInput&, const EducationStudentUpdateInput&) = default;
};
POS_RECORD(EducationStudentUpdateInput, "EducationStudentUpdateInput",
           field("id", &EducationStudentUpdateInput::id, required),
           field("full_name", &EducationStudentUpdateInput::full_name, required),
           field("birth_date", &EducationStudentUpdateInput::birth_date, default_value),
           field("institution", &EducationStudentUpdateInput::institution, default_value),
           field("education_level", &EducationStudentUpdateInput::education_level, required),
           field("stream", &EducationStudentUpdateInput::stream, default_value),
           field("phone", &EducationStudentUpdateInput::phone, default_value),
           field("notes", &EducationStudentUpdateInput::notes, default_value),
           field("expected_version", &EducationStudentUpdateInput::expected_version, required));

struct EducationStudentStatusInput {
  std::string student_id;
  std::string status;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
  friend bool operator==(const EducationStudentStatusInput&, const EducationStudentStatusInput&) = default;
};
POS_RECORD(EducationStudentStatusInput, "EducationStudentStatusInput",
           field("student_id", &EducationStudentStatusInput::student_id, required),
           field("status", &EducationStudentStatusInput::status, required),
           field("expected_version", &EducationStudentStatusInput::expected_version, required),
           field("idempotency_key", &EducationStudentStatusInput::idempotency_key, required));

struct EducationStudentPipelineInput {
  std::string student_id;
  std::string pipeline_status;
  std::int64_t expected_version = 0;
  std::string idempotency_key;
  friend bool operator==(const EducationStudentPipelineInput&, const EducationStudentPipelineInput&) = default;
};
POS_RECORD(EducationStudentPipelineInput, "EducationStudentPipelineInput",
           field("student_id", &EducationStudentPipelineInput::student_id, required),
           field("pipeline_status", &EducationStudentPipelineInput::pipeline_status, required),
           field("expected_version", &EducationStudentPipelineInput::expected_version, required),
           field("idempotency_key", &EducationStudentPipelineInput::idempotency_key, required));

// A student with its primary guardian, live enrolment count and open balance.
struct EducationStudentRecord {
  std::string id;
  std::string student_number;
  std::string full_name;
  std::string birth_date;
  std::string institution;
  std::string education_level;
  std::string stream;
  std::string phone;
  std::string notes;
  std::string status;
  std::string pipeline_status;
  std::string source;
  std::string guardian_name;
  std::string guardian_phone;
  std::int64_t active_enrollments = 0;
  std::int64_t balance_cents = 0;
  std::string created_at;
  std::string updated_at;
  std::int64_t version = 1;
  friend bool operator==(const EducationStudentRecord&, const EducationStudentRecord&) = default;
};
POS_RECORD(EducationStudentRecord, "EducationStudentRecord",
           field("id", &EducationStudentRecord::id, required),
           field("student_number", &EducationStudentRecord::student_number, required),
           field("full_name", &EducationStudentRecord::full_name, required),
           field("birth_date", &EducationStudentRecord::birth_date, required),
           field("institution", &EducationStudentRecord::institution, required),
           field("education_level", &EducationStudentRecord::education_level, required),
           field("stream", &EducationStudentRecord::stream, required),
           field("phone", &EducationStudentRecord::phone, required),
           field("notes", &EducationStudentRecord::notes, required),
           field("status", &EducationStudentRecord::status, required),
           field("pipeline_status", &EducationStudentRecord::pipeline_status, required),
           field("source", &EducationStudentRecord::source, required),
           field("guardian_name", &EducationStudentRecord::guardian_name, required),
           field("guardian_phone", &EducationStudentRecord::guardian_phone, required),
           field("active_enrollments", &EducationStudentRecord::active_enrollments, required),
           field("balance_cents", &EducationStudentRecord::balance_cents, required),
           field("created_at", &EducationStudentRecord::created_at, required),
           field("updated_at", &EducationStudentRecord::updated_at, required),
           field("version", &EducationStudentRecord::version, required));
// The list and the screens call it a summary; it is the same record.
using EducationStudentSummary = EducationStudentRecord;

struct EducationStudentPage {
  std::vector<EducationStudentRecord> students;
  std::int64_t total_matching = 0;
  std::optional<std::string> next_before_updated_at;
  std::optional<std::string> next_before_id;
  friend bool operator==(const EducationStudentPage&, const EducationStudentPage&) = default;
};
POS_RECORD(EducationStudentPage, "EducationStudentPage",
           field("students", &EducationStudentPage::students, required),
           field("total_matching", &EducationStudentPage::total_matching, required),
           field("next_before_updated_at", &EducationStudentPage::next_before_updated_at, optional),
           field("next_before_id", &EducationStudentPage::next_before_id, optional));

}  // namespace pos::education
