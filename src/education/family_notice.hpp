// The one record of every notice to a family (absence, schedule change, fee
// reminder): built by the operation that prepares it, handed to the
// notification events, never stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::education {

struct EducationNotice {
  std::string kind;  // "absence", "schedule_change", "fee_overdue"
  std::string student_id;
  std::string student_name;
  std::string guardian_name;
  std::string guardian_phone;
  std::string whatsapp_phone;
  std::string group_name;
  std::string session_date;
  std::string session_time;
  std::string status;
  std::int64_t balance_cents = 0;
  std::string oldest_due_date;
  std::string message_plain;
  std::optional<std::string> enrollment_id;
  std::optional<std::string> session_id;
  std::string room;
  std::string teacher_name;
  friend bool operator==(const EducationNotice&, const EducationNotice&) = default;
};
POS_RECORD(EducationNotice, "EducationNotice",
           field("kind", &EducationNotice::kind, required),
           field("student_id", &EducationNotice::student_id, required),
           field("student_name", &EducationNotice::student_name, required),
           field("guardian_name", &EducationNotice::guardian_name, required),
           field("guardian_phone", &EducationNotice::guardian_phone, required),
           field("whatsapp_phone", &EducationNotice::whatsapp_phone, required),
           field("group_name", &EducationNotice::group_name, required),
           field("session_date", &EducationNotice::session_date, required),
           field("session_time", &EducationNotice::session_time, required),
           field("status", &EducationNotice::status, required),
           field("balance_cents", &EducationNotice::balance_cents, required),
           field("oldest_due_date", &EducationNotice::oldest_due_date, required),
           field("message_plain", &EducationNotice::message_plain, required),
           field("enrollment_id", &EducationNotice::enrollment_id, optional),
           field("session_id", &EducationNotice::session_id, optional),
           field("room", &EducationNotice::room, required),
           field("teacher_name", &EducationNotice::teacher_name, required));

// The number a WhatsApp message goes to: the guardian's WhatsApp number when
// set, else the guardian's phone, else empty.
inline std::string notice_whatsapp_phone(std::string_view whatsapp_phone, std::string_view phone) {
  return std::string(!whatsapp_phone.empty() ? whatsapp_phone : phone);
}

}  // namespace pos::education
