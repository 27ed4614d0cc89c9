#include "education/group_query.hpp"

#include <algorithm>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/value_helpers.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kGroupSql =
    "SELECT g.id,g.name,g.subject,g.education_level,g.stream,g.teacher_user_id,g.teacher_name,g.room,g.capacity,"
    "(SELECT COUNT(*) FROM education_enrollments e WHERE e.group_id=g.id "
    "AND e.status IN ('trial','active','paused')),"
    "(SELECT COUNT(*) FROM education_waitlist_entries w WHERE w.group_id=g.id "
    "AND w.status IN ('waiting','offered')),"
    "g.start_date,g.end_date,g.billing_mode,g.fee_amount_cents,g.status,g.created_at,g.updated_at,g.version "
    "FROM education_groups g WHERE g.id=?1";

constexpr std::string_view kSlotsSql =
    "SELECT weekday,start_time,end_time FROM education_group_schedule_slots WHERE group_id=?1 "
    "ORDER BY weekday,start_time";

// The same filters feed the count and the page; ?1 status or '', ?2 search or
// '', ?3 the search pattern.
#define POS_GROUP_FILTER                                                      \
  "WHERE (?1='' OR g.status=?1) AND (?2='' OR g.name LIKE ?3 COLLATE NOCASE " \
  "OR g.subject LIKE ?3 COLLATE NOCASE OR g.room LIKE ?3 COLLATE NOCASE "     \
  "OR g.teacher_name LIKE ?3 COLLATE NOCASE)"

constexpr std::string_view kCountSql = "SELECT COUNT(*) FROM education_groups g " POS_GROUP_FILTER;

constexpr std::string_view kPageSql = "SELECT g.id FROM education_groups g " POS_GROUP_FILTER
                                      " AND (?4='' OR g.updated_at < ?4 OR (g.updated_at=?4 AND g.id < ?5)) "
                                      "ORDER BY g.updated_at DESC, g.id DESC LIMIT ?6";

#undef POS_GROUP_FILTER

Result<EducationGroupRecord> read_group_row(const db::Row& row) {
  EducationGroupRecord g;
  g.id = TRY(row.get_text(0));
  g.name = TRY(row.get_text(1));
  g.subject = TRY(row.get_text(2));
  g.education_level = TRY(row.get_text(3));
  g.stream = TRY(row.get_text(4));
  g.teacher_user_id = TRY(row.get_optional_int64(5));
  g.teacher_name = TRY(row.get_text(6));
  g.room = TRY(row.get_text(7));
  g.capacity = TRY(row.get_int64(8));
  g.enrolled_count = TRY(row.get_int64(9));
  g.waitlist_count = TRY(row.get_int64(10));
  g.start_date = TRY(row.get_text(11));
  g.end_date = TRY(row.get_text(12));
  g.billing_mode = TRY(row.get_text(13));
  g.fee_amount_cents = TRY(row.get_int64(14));
  g.status = TRY(row.get_text(15));
  g.created_at = TRY(row.get_text(16));
  g.updated_at = TRY(row.get_text(17));
  g.version = TRY(row.get_int64(18));
  return g;
}

Result<EducationScheduleSlotInput> read_slot_row(const db::Row& row) {
  return EducationScheduleSlotInput{TRY(row.get_int64(0)), TRY(row.get_text(1)), TRY(row.get_text(2))};
}

std::string trimmed_or_empty(const std::optional<std::string>& text) {
  return text ? std::string(db::trim_unicode(*text)) : std::string();
}

}  // namespace

Result<std::optional<EducationGroupRecord>> query_group(db::Connection& connection, std::string_view group_id) {
  auto group = TRY(db::query_optional_row(connection, kGroupSql, {group_id}, read_group_row));
  if (!group) return std::optional<EducationGroupRecord>();
  group->schedule = TRY(db::query_rows(connection, kSlotsSql, {group_id}, read_slot_row));
  return group;
}

Result<EducationGroupPage> db_education_list_groups(const db::Database& db, const GroupListFilter& filter) {
  auto guard = TRY(db.conn());
  db::Connection& connection = *guard;

  const std::int64_t limit = std::clamp<std::int64_t>(filter.limit, 1, 100);
  const std::string status = trimmed_or_empty(filter.status);
  const std::string search = trimmed_or_empty(filter.search);
  const std::string pattern = "%" + search + "%";
  const std::string before_updated_at = filter.before_updated_at.value_or("");
  const std::string before_id = filter.before_id.value_or("");

  EducationGroupPage page;
  page.total_matching = TRY(db::query_row(connection, kCountSql, {status, search, pattern}, db::read_int64));

  auto ids = TRY(db::query_rows(connection, kPageSql,
                                {status, search, pattern, before_updated_at, before_id, limit + 1}, db::read_text));
  const bool more = static_cast<std::int64_t>(ids.size()) > limit;
  if (more) ids.resize(static_cast<std::size_t>(limit));

  page.groups.reserve(ids.size());
  for (const std::string& id : ids) {
    auto group = TRY(query_group(connection, id));
    if (!group) return std::unexpected(db::invalid_parameter_error("Group disappeared during list"));
    page.groups.push_back(std::move(*group));
  }
  if (more && !page.groups.empty()) {
    page.next_before_updated_at = page.groups.back().updated_at;
    page.next_before_id = page.groups.back().id;
  }
  return page;
}

}  // namespace pos::education
