#include "education/schedule_conflict.hpp"

#include "db/db_error.hpp"
#include "db/statement.hpp"

namespace pos::education {
namespace {

// ?1 new end date, ?2 new start date, ?3 weekday, ?4 new end time, ?5 new start
// time, ?6 teacher account or NULL, ?7 trimmed room, ?8 group left out.
// A group holding both the teacher and the room is reported as a teacher clash.
constexpr std::string_view kClashSql =
    "SELECT g.name, CASE WHEN ?6 IS NOT NULL AND g.teacher_user_id=?6 THEN 1 ELSE 0 END "
    "FROM education_group_schedule_slots s JOIN education_groups g ON g.id=s.group_id "
    "WHERE g.status IN ('draft','active','suspended') "
    "AND g.start_date<=?1 AND g.end_date>=?2 "
    "AND s.weekday=?3 AND s.start_time<?4 AND s.end_time>?5 "
    "AND ((?6 IS NOT NULL AND g.teacher_user_id=?6) "
    "OR (?7<>'' AND g.room<>'' AND g.room=?7 COLLATE NOCASE)) "
    "AND g.id<>?8 "
    "LIMIT 1";

struct Clash {
  std::string group_name;
  bool same_teacher = false;
};

}  // namespace

Result<void> check_schedule_conflicts(db::Connection& connection, const ScheduleClaim& claim) {
  for (const EducationScheduleSlotInput& slot : claim.slots) {
    auto clash =
        TRY(db::query_optional_row(connection, kClashSql,
                                   {claim.end_date, claim.start_date, slot.weekday, slot.end_time, slot.start_time,
                                    claim.teacher_user_id, claim.room, claim.exclude_group_id},
                                   [](const db::Row& row) -> Result<Clash> {
                                     return Clash{TRY(row.get_text(0)), TRY(row.get_int64(1)) == 1};
                                   }));
    if (clash) {
      return std::unexpected(db::invalid_parameter_error(
          "SCHEDULE_CONFLICT:" + std::string(clash->same_teacher ? "teacher" : "room") + ":" + clash->group_name));
    }
  }
  return {};
}

}  // namespace pos::education
