#include "education/group_detail.hpp"

#include <ctime>
#include <string>

#include "education/enrollment_queries.hpp"
#include "education/group_query.hpp"
#include "education/session_query.hpp"
#include "education/wait_list_store.hpp"

namespace pos::education {
namespace {

// The calendar date the centre's own clock shows at `now`.
std::string local_date(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

Result<std::optional<EducationGroupDetail>> db_education_get_group_detail(const db::Database& db,
                                                                          std::string_view group_id,
                                                                          std::chrono::system_clock::time_point now) {
  auto guard = TRY(db.conn());
  db::Connection& connection = *guard;
  auto group = TRY(query_group(connection, group_id));
  if (!group) return std::optional<EducationGroupDetail>();

  EducationGroupDetail detail;
  detail.group = std::move(*group);
  // Filters left open are passed as empty texts, which match every row.
  const std::optional<std::string> id(group_id);
  const std::optional<std::string> any = std::string();
  detail.enrollments = TRY(query_enrollments(connection, any, id, any));
  detail.waitlist = TRY(query_waitlist(connection, id, any));
  detail.upcoming_sessions = TRY(query_upcoming_sessions(connection, group_id, local_date(now)));
  return detail;
}

}  // namespace pos::education
