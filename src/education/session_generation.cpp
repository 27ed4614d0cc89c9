#include "education/session_generation.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "db/value_helpers.hpp"
#include "education/fingerprint.hpp"
#include "education/identifiers.hpp"
#include "json/json.hpp"

namespace pos::education {
namespace {

constexpr std::int64_t kLongestWindowDays = 120;

constexpr std::string_view kCandidatesSql =
    "SELECT g.id,s.id,s.weekday,s.start_time,s.end_time,g.teacher_user_id,g.teacher_name,g.room,g.start_date,"
    "g.end_date "
    "FROM education_groups g JOIN education_group_schedule_slots s ON s.group_id=g.id "
    "WHERE g.status='active' AND g.end_date>=?1 AND g.start_date<=?2";

constexpr std::string_view kInsertSql =
    "INSERT OR IGNORE INTO education_sessions(id,group_id,schedule_slot_id,session_date,start_time,end_time,"
    "teacher_user_id,teacher_name,room,created_at,updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?10)";

// One slot of one group, with what its sessions copy.
struct Candidate {
  std::string group_id;
  std::string slot_id;
  std::int64_t weekday = 0;
  std::string start_time;
  std::string end_time;
  std::optional<std::int64_t> teacher_user_id;
  std::string teacher_name;
  std::string room;
  std::string start_date;
  std::string end_date;
};

Result<Candidate> read_candidate(const db::Row& row) {
  return Candidate{TRY(row.get_text(0)), TRY(row.get_text(1)), TRY(row.get_int64(2)),
                   TRY(row.get_text(3)), TRY(row.get_text(4)), TRY(row.get_optional_int64(5)),
                   TRY(row.get_text(6)), TRY(row.get_text(7)), TRY(row.get_text(8)),
                   TRY(row.get_text(9))};
}

Result<std::int64_t> generate(db::Connection& connection, std::chrono::sys_days from, std::chrono::sys_days to,
                              std::string_view date_from, std::string_view date_to, std::string_view timestamp) {
  // Every candidate is read before the first insert, so no read statement is
  // open while the table changes.
  const auto candidates = TRY(db::query_rows(connection, kCandidatesSql, {date_from, date_to}, read_candidate));
  auto insert = TRY(db::conn_prepare_cached(connection, kInsertSql));
  std::int64_t created = 0;
  for (const Candidate& c : candidates) {
    const auto group_start = TRY(parse_date_field(c.start_date, "Group start date"));
    const auto group_end = TRY(parse_date_field(c.end_date, "Group end date"));
    const auto last = std::min(to, group_end);
    for (auto day = std::max(from, group_start); day <= last; day += std::chrono::days{1}) {
      if (std::chrono::weekday(day).iso_encoding() != static_cast<unsigned>(c.weekday)) continue;
      const std::string date = format_iso_date(day);
      created += TRY(insert.execute({new_prefixed_id("edu-session"), c.group_id, c.slot_id, date, c.start_time,
                                     c.end_time, c.teacher_user_id, c.teacher_name, c.room, timestamp}));
    }
  }
  return created;
}

}  // namespace

Result<std::int64_t> db_education_generate_sessions(db::Database& db, std::string_view date_from,
                                                    std::string_view date_to, std::string_view idempotency_key,
                                                    const WriteContext& context) {
  const auto from = TRY(parse_date_field(date_from, "Session start date"));
  const auto to = TRY(parse_date_field(date_to, "Session end date"));
  if (to < from || (to - from).count() > kLongestWindowDays)
    return refuse("Session generation window must be 0 to 120 days");

  const json::Value window =
      json::Value::object({{"date_from", std::string(date_from)}, {"date_to", std::string(date_to)}});
  const IdempotentRequest request{"sessions.generate", idempotency_key, hash_request_json(window)};
  std::int64_t created = 0;

  auto replay = [](db::Connection&, const std::string& stored) -> Result<std::int64_t> {
    auto value = json::parse_json_value_text(stored);
    const json::Value* member = value ? value->get("created") : nullptr;
    if (!member || !member->is_integer() || !member->get_i64()) return refuse("Stored generation result is invalid");
    return *member->get_i64();
  };
  auto change = [&](WriteScope& scope) -> Result<WriteEffects> {
    created = TRY(generate(scope.connection, from, to, date_from, date_to, scope.timestamp));
    const std::string stored = json::to_text(json::Value::object({{"created", created}}));
    const std::string details = json::to_text(json::Value::object(
        {{"created", created}, {"date_from", std::string(date_from)}, {"date_to", std::string(date_to)}}));
    return WriteEffects{
        stored, education_audit("education.sessions.generated", scope.context, details, "education_session_batch",
                                std::string(db::trim_unicode(idempotency_key)), stored)};
  };
  auto answer = [&](db::Connection&) -> Result<std::int64_t> { return created; };
  return run_education_write<std::int64_t>(db, context, request, replay, change, answer);
}

}  // namespace pos::education
