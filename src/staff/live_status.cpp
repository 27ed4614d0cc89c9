#include "staff/live_status.hpp"

#include <unordered_map>

#include "accounts/users_store.hpp"
#include "db/statement.hpp"
#include "json/json.hpp"

namespace pos::staff {
namespace {

// Failures of one step carry its name and part ("prepare", "run", "read").
struct StepTexts {
  const char* prepare;
  const char* run;
  const char* read;
};

constexpr StepTexts kLastEntry{"Failed to prepare last-entry query: ", "Failed to run last-entry query: ",
                               "Failed to read last entry: "};
constexpr StepTexts kActiveShift{"Failed to prepare active-shift query: ", "Failed to run active-shift query: ",
                                 "Failed to read active shift: "};
constexpr StepTexts kCompleted{"Failed to prepare completed-shift query: ", "Failed to run completed-shift query: ",
                               "Failed to read completed shift: "};

std::unexpected<Error> prefixed(const char* prefix, const Error& error) {
  return std::unexpected(Error(prefix + error.message, error.kind));
}

// Runs one query of the snapshot, handing each row to `visit`.
template <class Visit>
Result<void> run_step(db::Connection& connection, std::string_view sql, std::initializer_list<db::Param> params,
                      const StepTexts& texts, Visit&& visit) {
  auto statement = db::conn_prepare_cached(connection, sql);
  if (!statement) return prefixed(texts.prepare, statement.error());
  if (auto bound = statement->bind(params); !bound) return prefixed(texts.run, bound.error());
  while (true) {
    auto row = statement->step();
    if (!row) return prefixed(texts.read, row.error());
    if (!*row) return {};
    if (auto seen = visit(std::as_const(**row)); !seen) return prefixed(texts.read, seen.error());
  }
}

void keep_smaller(std::optional<std::string>& current, const std::string& candidate) {
  if (!current || *current > candidate) current = candidate;
}

}  // namespace

std::optional<std::string> open_break_start(std::string_view breaks_json) {
  const auto parsed = json::parse_json_value_text(breaks_json);
  if (!parsed || !parsed->is_array()) return std::nullopt;
  const auto& breaks = parsed->as_array();
  for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
    const json::Value* start = it->is_object() ? it->get("start") : nullptr;
    if (start == nullptr || !start->is_string()) return std::nullopt;
    const json::Value* end = it->get("end");
    if (end != nullptr && end->is_string() && !end->as_string().empty()) continue;
    return start->as_string();
  }
  return std::nullopt;
}

Result<std::vector<StaffLiveStatus>> compute_team_live_status(db::Database& db, Instant day_start, Instant day_end) {
  if (day_end < day_start) return fail("day_end must not be before day_start", ErrorKind::InvalidInput);
  const std::string window_start = write_rfc3339_utc(day_start);
  const std::string window_end = write_rfc3339_utc(day_end);

  auto users = accounts::load_all_users(db);
  if (!users) return fail("Failed to load users: " + users.error().message, users.error().kind);
  std::vector<StaffLiveStatus> statuses;
  std::unordered_map<std::int64_t, std::size_t> index_of;
  for (const auto& user : *users) {
    if (!user.active || !user.id) continue;
    index_of.emplace(*user.id, statuses.size());
    StaffLiveStatus status;
    status.user_id = *user.id;
    statuses.push_back(std::move(status));
  }
  auto find = [&](std::int64_t user_id) -> StaffLiveStatus* {
    const auto it = index_of.find(user_id);
    return it == index_of.end() ? nullptr : &statuses[it->second];
  };

  auto guard = db.conn();
  if (!guard) return fail("Failed to acquire db conn: " + guard.error().message, guard.error().kind);
  db::Connection& connection = **guard;

  TRY(run_step(connection,
               "SELECT user_id, entry_type FROM (SELECT user_id, entry_type, ROW_NUMBER() OVER (PARTITION BY user_id "
               "ORDER BY timestamp DESC, id DESC) AS rn FROM time_entries) WHERE rn = 1",
               {}, kLastEntry, [&](const db::Row& row) -> Result<void> {
                 const std::int64_t user_id = TRY(row.get_int64(0));
                 const std::string type = TRY(row.get_text(1));
                 if (StaffLiveStatus* s = find(user_id))
                   s->status = type == "clock_out" ? "clocked_out" : type == "break_start" ? "on_break" : "clocked_in";
                 return {};
               }));

  TRY(run_step(connection,
               "SELECT id, user_id, clock_in, break_hours, COALESCE(breaks_json, '[]') FROM time_shifts "
               "WHERE status = 'active'",
               {}, kActiveShift, [&](const db::Row& row) -> Result<void> {
                 const std::int64_t id = TRY(row.get_int64(0));
                 StaffLiveStatus* s = find(TRY(row.get_int64(1)));
                 if (s == nullptr) return {};
                 std::string clock_in = TRY(row.get_text(2));
                 s->active_shift_id = id;
                 s->active_break_hours = TRY(row.get_double(3));
                 if (s->status == "on_break") s->active_break_started_at = open_break_start(TRY(row.get_text(4)));
                 keep_smaller(s->first_clock_in, clock_in);
                 s->active_clock_in = std::move(clock_in);
                 return {};
               }));

  TRY(run_step(connection,
               "SELECT user_id, COALESCE(SUM(work_hours), 0.0), COALESCE(SUM(break_hours), 0.0), "
               "COALESCE(SUM(overtime_hours), 0.0), MIN(clock_in) FROM time_shifts WHERE status = 'completed' "
               "AND clock_in >= ?1 AND clock_in <= ?2 GROUP BY user_id",
               {window_start, window_end}, kCompleted, [&](const db::Row& row) -> Result<void> {
                 StaffLiveStatus* s = find(TRY(row.get_int64(0)));
                 if (s == nullptr) return {};
                 s->completed_work_hours = TRY(row.get_double(1));
                 s->completed_break_hours = TRY(row.get_double(2));
                 s->completed_overtime_hours = TRY(row.get_double(3));
                 if (const auto earliest = TRY(row.get_optional_text(4))) keep_smaller(s->first_clock_in, *earliest);
                 return {};
               }));
  return statuses;
}

}  // namespace pos::staff
