#include "education/guardian_store.hpp"

#include "db/statement.hpp"
#include "education/education_rows.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {

Result<CheckedGuardian> check_guardian_fields(std::string_view full_name, std::string_view relationship,
                                              std::string_view phone, std::string_view whatsapp_phone,
                                              std::string_view email) {
  CheckedGuardian out;
  out.full_name = TRY(require_text_field(full_name, "Guardian name", 160));
  out.relationship = TRY(require_text_field(relationship, "Relationship", 60));
  out.phone = TRY(require_text_field(phone, "Guardian phone", 40));
  out.whatsapp_phone = TRY(limit_text_field(whatsapp_phone, "WhatsApp phone", 40));
  out.email = TRY(limit_text_field(email, "Guardian email", 160));
  return out;
}

Result<std::optional<std::string>> find_guardian_by_phone(db::Connection& connection, std::string_view phone) {
  return db::query_optional_row(connection,
                                "SELECT id FROM education_guardians WHERE phone=?1 COLLATE NOCASE "
                                "ORDER BY rowid LIMIT 1",
                                {phone}, db::read_text);
}

Result<std::string> match_or_create_guardian(db::Connection& connection, const CheckedGuardian& guardian,
                                             std::string_view timestamp) {
  auto found = TRY(find_guardian_by_phone(connection, guardian.phone));
  if (found) {
    TRY(db::conn_execute(connection,
                         "UPDATE education_guardians SET full_name=?1,relationship=?2,whatsapp_phone=?3,email=?4,"
                         "updated_at=?5 WHERE id=?6",
                         {guardian.full_name, guardian.relationship, guardian.whatsapp_phone, guardian.email,
                          timestamp, *found}));
    return *found;
  }
  std::string id = new_prefixed_id("edu-guardian");
  TRY(db::conn_execute(connection,
                       "INSERT INTO education_guardians(id,full_name,relationship,phone,whatsapp_phone,email,"
                       "created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?7)",
                       {id, guardian.full_name, guardian.relationship, guardian.phone, guardian.whatsapp_phone,
                        guardian.email, timestamp}));
  return id;
}

Result<void> link_guardian(db::Connection& connection, std::string_view student_id, std::string_view guardian_id,
                           bool primary, std::string_view timestamp) {
  TRY(db::conn_execute(connection,
                       "INSERT OR IGNORE INTO education_student_guardians(student_id,guardian_id,is_primary,"
                       "receives_financial_notices,created_at) VALUES (?1,?2,?3,?3,?4)",
                       {student_id, guardian_id, primary, timestamp}));
  return {};
}

Result<void> make_primary_guardian(db::Connection& connection, std::string_view student_id,
                                   std::string_view guardian_id) {
  TRY(db::conn_execute(connection,
                       "UPDATE education_student_guardians SET is_primary=0,receives_financial_notices=0 "
                       "WHERE student_id=?1 AND guardian_id<>?2",
                       {student_id, guardian_id}));
  TRY(db::conn_execute(connection,
                       "UPDATE education_student_guardians SET is_primary=1,receives_financial_notices=1 "
                       "WHERE student_id=?1 AND guardian_id=?2",
                       {student_id, guardian_id}));
  return {};
}

Result<EducationGuardianRecord> db_education_upsert_guardian(db::Database& database,
                                                             const EducationGuardianUpsertInput& input,
                                                             const WriteContext& context) {
  const CheckedGuardian guardian = TRY(check_guardian_fields(input.full_name, input.relationship, input.phone,
                                                             input.whatsapp_phone, input.email));
  const IdempotentRequest request{"guardian.upsert", input.idempotency_key, request_hash(input)};
  std::string guardian_id;
  return run_education_write<EducationGuardianRecord>(
      database, context, request,
      [&](db::Connection& connection, const std::string& stored) -> Result<EducationGuardianRecord> {
        auto id = read_stored_text_member(stored, "guardian_id");
        if (!id) return refuse("Stored guardian result is invalid");
        auto record = TRY(query_student_guardian(connection, input.student_id, *id));
        if (!record) return refuse("Stored guardian no longer exists");
        return std::move(*record);
      },
      [&](WriteScope& scope) -> Result<WriteEffects> {
        db::Connection& connection = scope.connection;
        auto student = TRY(db::query_optional_row(
            connection, "SELECT 1 FROM education_students WHERE id=?1 AND status<>'archived'", {input.student_id},
            db::read_int64));
        if (!student) return refuse("Student not found");
        if (input.guardian_id) {
          const auto changed = TRY(db::conn_execute(
              connection,
              "UPDATE education_guardians SET full_name=?1,relationship=?2,phone=?3,whatsapp_phone=?4,email=?5,"
              "updated_at=?6 WHERE id=?7",
              {guardian.full_name, guardian.relationship, guardian.phone, guardian.whatsapp_phone, guardian.email,
               scope.timestamp, *input.guardian_id}));
          if (changed != 1) return refuse("Guardian not found");
          guardian_id = *input.guardian_id;
        } else {
          guardian_id = TRY(match_or_create_guardian(connection, guardian, scope.timestamp));
        }
        TRY(link_guardian(connection, input.student_id, guardian_id, false, scope.timestamp));
        if (input.is_primary) TRY(make_primary_guardian(connection, input.student_id, guardian_id));
        const std::string stored = json::to_text(json::Value::object({{"guardian_id", guardian_id}}));
        const std::string details = json::to_text(
            json::Value::object({{"is_primary", input.is_primary}, {"student_id", input.student_id}}));
        return WriteEffects{stored, education_audit("education.guardian.upserted", scope.context, details,
                                                    "education_guardian", guardian_id, stored)};
      },
      [&](db::Connection& connection) -> Result<EducationGuardianRecord> {
        auto record = TRY(query_student_guardian(connection, input.student_id, guardian_id));
        if (!record) return refuse("Guardian upsert failed");
        return std::move(*record);
      });
}

}  // namespace pos::education
