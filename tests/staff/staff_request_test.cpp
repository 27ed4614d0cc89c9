#include <date/date.h>

#include "staff/schedule_test_support.hpp"
#include "staff/staff_request_store.hpp"

namespace pos::test {
namespace {

class StaffRequests : public ScheduleTest {
 protected:
  std::string create(const std::string& kind, const std::string& start, const std::string& end,
                     std::optional<std::int64_t> target = std::nullopt, const std::string& extra = "") {
    return call_text("create_staff_request",
                     fmt::format(R"({{"kind":"{}","startAt":"{}","endAt":"{}","targetUserId":{},)"
                                 R"("reasonCode":"sick","reasonNote":"flu"{}}})",
                                 kind, start, end, target ? std::to_string(*target) : "null", extra));
  }

  std::string decide(std::int64_t id, bool approve, const std::string& note = "ok") {
    return call_text("decide_staff_request",
                     fmt::format(R"({{"requestId":{},"approve":{},"note":"{}"}})", id, approve, note));
  }

  static std::int64_t as_id(const std::string& answer) {
    auto parsed = json::parse_json_value_text(answer);
    EXPECT_TRUE(parsed && parsed->is_integer()) << answer;
    return parsed && parsed->is_integer() ? *parsed->get_i64() : -1;
  }
};

TEST_F(StaffRequests, ANewRequestPassesEveryCheckInOrder) {
  const auto dana = add_user("Dana", "cashier");
  const auto me = sign_in("Casey", "cashier");
  struct Case {
    std::string kind, start, end;
    std::optional<std::int64_t> target;
    std::string refusal;  // empty: stored
  };
  const std::string kinds = R"(Expected one of ["time_off", "shift_swap", "cover", "availability"])";
  const Case cases[] = {
      {"Cover", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", dana, "Unknown request kind 'Cover'. " + kinds},
      {"vacation", "x", "y", std::nullopt, "Unknown request kind 'vacation'. " + kinds},
      {"time_off", "2025-03-14", "2025-03-14T17:00:00Z", std::nullopt, "Start must be a valid date and time"},
      {"time_off", "2025-02-30T09:00:00Z", "2025-03-14T17:00:00Z", std::nullopt, "Start must be a valid date and time"},
      {"time_off", "2025-03-14T09:00:00Z", "soon", std::nullopt, "End must be a valid date and time"},
      {"time_off", "2025-03-14T09:00:00Z", "2025-03-14T09:00:00Z", std::nullopt, "The end must be after the start"},
      {"time_off", "2025-03-14T09:00:00Z", "2025-03-14T09:00:01Z", std::nullopt, ""},
      // The end is later as an instant although its text sorts first.
      {"time_off", "2025-03-14T10:00:00+02:00", "2025-03-14T09:30:00Z", std::nullopt, ""},
      {"time_off", "2025-03-14T10:00:00Z", "2025-03-14T11:30:00+02:00", std::nullopt, "The end must be after the start"},
      {"time_off", "2025-01-01T00:00:00Z", "2026-01-02T00:00:00Z", std::nullopt, "A request cannot span more than a year"},
      {"time_off", "2025-01-01T00:00:00Z", "2026-01-01T23:59:59.999Z", std::nullopt, ""},
      // Further apart than the clock's own difference can count.
      {"time_off", "1700-01-01T00:00:00Z", "2250-01-01T00:00:00Z", std::nullopt,
       "A request cannot span more than a year"},
      {"availability", "2025-03-14t09:00:00z", "2025-03-14 17:00:00.5+01:00", dana, ""},
      {"cover", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", std::nullopt, "Pick who you're asking to take the shift"},
      {"shift_swap", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", std::nullopt,
       "Pick who you're asking to take the shift"},
      {"time_off", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", me.id, "You cannot swap a shift with yourself"},
      {"shift_swap", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", dana, ""},
  };
  std::int64_t stored = 0;
  for (const auto& c : cases) {
    const auto answer = create(c.kind, c.start, c.end, c.target);
    if (c.refusal.empty()) {
      ++stored;
      EXPECT_EQ(as_id(answer), scalar_int("SELECT MAX(id) FROM staff_requests")) << c.start << " " << c.end;
    } else {
      EXPECT_EQ(answer, "ERR: " + c.refusal) << c.kind << " " << c.start << " " << c.end;
    }
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM staff_requests"), stored);
  EXPECT_EQ(scalar_int(fmt::format("SELECT COUNT(*) FROM staff_requests WHERE requester_id = {} AND status = "
                                   "'pending' AND reason_code = 'sick'",
                                   me.id)),
            stored);
  // The texts are stored as sent.
  EXPECT_EQ(text_of_sql("SELECT start_at || ' ' || end_at FROM staff_requests WHERE kind = 'availability'"),
            "2025-03-14t09:00:00z 2025-03-14 17:00:00.5+01:00");

  // A shift or colleague that does not exist is refused by the database.
  EXPECT_EQ(create("cover", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", dana, R"(,"scheduleShiftId":999)"),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(create("cover", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", 4242),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM staff_requests"), stored);
}

TEST_F(StaffRequests, ARequestIsDecidedOnceAndNeverByItsOwnRequester) {
  const auto casey = sign_in("Casey", "cashier");
  const auto request = as_id(create("time_off", "2025-03-14T00:00:00Z", "2025-03-14T23:59:00Z"));
  EXPECT_EQ(decide(request, true), "ERR: Permission denied");

  const auto mia = sign_in("Mia", "manager");
  EXPECT_EQ(decide(request, true, "enjoy"), "null");
  EXPECT_EQ(decide(request, false, "changed my mind"), "ERR: That request has already been decided");
  EXPECT_EQ(text_of_sql(fmt::format("SELECT status || ' ' || decided_by || ' ' || decided_at || ' ' || decision_note "
                                    "FROM staff_requests WHERE id = {}",
                                    request)),
            fmt::format("approved {} 2026-03-01T10:00:00.250+00:00 enjoy", mia.id));
  EXPECT_EQ(decide(4242, true), "ERR: That request has already been decided");

  // A manager's own request waits for someone else.
  const auto own = as_id(create("time_off", "2025-04-01T00:00:00Z", "2025-04-02T00:00:00Z"));
  EXPECT_EQ(decide(own, true), "ERR: You cannot decide your own request");
  EXPECT_EQ(text_of_sql(fmt::format("SELECT status FROM staff_requests WHERE id = {}", own)), "pending");
  act_as(casey.id, "Casey", "cashier");
  set_override(casey.id, "employee_schedule.manage", true);
  EXPECT_EQ(decide(own, false, "no"), "null");
  EXPECT_EQ(text_of_sql(fmt::format("SELECT status FROM staff_requests WHERE id = {}", own)), "declined");

  // The administrator may decide his own.
  sign_in("Ada", "admin");
  const auto admins = as_id(create("availability", "2025-04-01T08:00:00Z", "2025-04-01T12:00:00Z"));
  EXPECT_EQ(decide(admins, true), "null");
}

TEST_F(StaffRequests, ManagersSeeTheirLineAndEveryoneSeesHisOwn) {
  const auto mia = add_user("Mia", "manager");
  const auto casey = add_user("Casey", "cashier");
  const auto dana = add_user("Dana", "cashier");
  exec(fmt::format("UPDATE users SET reports_to = {} WHERE id = {}", mia, casey));
  const auto shift = seed_shift("sch_a", casey, "2025-03-14", "09:00", "17:00");

  act_as(casey, "Casey", "cashier");
  const auto cover = as_id(create("cover", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z", dana,
                                  fmt::format(R"(,"scheduleShiftId":{})", shift)));
  const auto decided = as_id(create("time_off", "2025-05-01T00:00:00Z", "2025-05-02T00:00:00Z"));
  act_as(dana, "Dana", "cashier");
  const auto danas = as_id(create("time_off", "2025-06-01T00:00:00Z", "2025-06-02T00:00:00Z"));
  act_as(mia, "Mia", "manager");
  const auto mias = as_id(create("time_off", "2025-07-01T00:00:00Z", "2025-07-02T00:00:00Z"));
  ASSERT_EQ(decide(decided, false, "busy week"), "null");
  exec(fmt::format("UPDATE staff_requests SET created_at = '2025-03-0' || id || ' 08:00:00'"));

  auto ids = [&](const std::string& answer) {
    auto parsed = json::parse_json_value_text(answer);
    std::vector<std::int64_t> out;
    if (!parsed || !parsed->is_array()) return std::vector<std::int64_t>{-1};
    for (const auto& r : parsed->as_array()) out.push_back(*r.get("id")->get_i64());
    return out;
  };
  EXPECT_EQ(ids(call_text("list_pending_staff_requests")), (std::vector<std::int64_t>{mias, cover}));
  EXPECT_EQ(call_text("list_pending_staff_requests"),
            fmt::format(R"([{{"id":{},"kind":"time_off","requester_id":{},"requester_name":"Mia",)"
                        R"("start_at":"2025-07-01T00:00:00Z","end_at":"2025-07-02T00:00:00Z","schedule_shift_id":null,)"
                        R"("target_user_id":null,"target_user_name":null,"reason_code":"sick","reason_note":"flu",)"
                        R"("status":"pending","decided_by":null,"decided_by_name":null,"decided_at":null,)"
                        R"("decision_note":"","created_at":"2025-03-04 08:00:00"}},{{"id":{},"kind":"cover",)"
                        R"("requester_id":{},"requester_name":"Casey","start_at":"2025-03-14T09:00:00Z",)"
                        R"("end_at":"2025-03-14T17:00:00Z","schedule_shift_id":{},"target_user_id":{},)"
                        R"("target_user_name":"Dana","reason_code":"sick","reason_note":"flu","status":"pending",)"
                        R"("decided_by":null,"decided_by_name":null,"decided_at":null,"decision_note":"",)"
                        R"("created_at":"2025-03-01 08:00:00"}}])",
                        mias, mia, cover, casey, shift, dana));

  sign_in("Ada", "admin");
  EXPECT_EQ(ids(call_text("list_pending_staff_requests")), (std::vector<std::int64_t>{mias, danas, cover}));
  EXPECT_EQ(ids(call_text("list_my_staff_requests")), std::vector<std::int64_t>{});

  act_as(casey, "Casey", "cashier");
  EXPECT_EQ(ids(call_text("list_my_staff_requests")), (std::vector<std::int64_t>{decided, cover}));
  auto mine = json::parse_json_value_text(call_text("list_my_staff_requests"));
  ASSERT_TRUE(mine && mine->is_array());
  const auto& declined = mine->as_array()[0];
  EXPECT_EQ(declined.get("status")->as_string(), "declined");
  EXPECT_EQ(declined.get("decided_by_name")->as_string(), "Mia");
  EXPECT_EQ(declined.get("decision_note")->as_string(), "busy week");
  EXPECT_EQ(call_text("list_pending_staff_requests"), "ERR: Permission denied: accounts.view_others");

  session_.clear();
  EXPECT_EQ(call_text("list_my_staff_requests"), "ERR: Authentication required");
  EXPECT_EQ(create("time_off", "2025-03-14T09:00:00Z", "2025-03-14T17:00:00Z"), "ERR: Authentication required");
}

TEST_F(StaffRequests, ApprovedTimeOffCoversInstantsWhateverOffsetItsTextsCarry) {
  const auto casey = add_user("Casey", "cashier");
  const auto dana = add_user("Dana", "cashier");
  auto seed = [&](std::int64_t who, const std::string& kind, const std::string& status, const std::string& start,
                  const std::string& end) {
    exec(fmt::format("INSERT INTO staff_requests (kind, requester_id, start_at, end_at, status) VALUES "
                     "('{}', {}, '{}', '{}', '{}')",
                     kind, who, start, end, status));
  };
  seed(casey, "time_off", "approved", "2025-03-14T00:00:00+00:00", "2025-03-14T23:59:00+00:00");
  // The same kind of day written in local time two hours ahead, with lower-case separators.
  seed(casey, "time_off", "approved", "2025-04-01t02:00:00+02:00", "2025-04-02t01:59:00+02:00");
  for (const std::string status : {"pending", "declined"})
    seed(dana, "time_off", status, "2025-03-14T00:00:00Z", "2025-03-14T23:59:00Z");
  for (const std::string kind : {"shift_swap", "cover", "availability"})
    seed(dana, kind, "approved", "2025-03-15T00:00:00Z", "2025-03-15T23:59:00Z");

  auto utc = [](unsigned month, unsigned day, std::chrono::minutes time) {
    return std::chrono::system_clock::time_point(
        date::sys_days{date::year{2025} / date::month{month} / date::day{day}} + time);
  };
  using namespace std::chrono_literals;
  struct Case {
    std::int64_t user;
    std::chrono::system_clock::time_point at;
    bool covered;
  };
  const Case cases[] = {
      {casey, utc(3, 14, 0min), true},
      {casey, utc(3, 14, 9h), true},
      {casey, utc(3, 14, 23h + 59min), true},
      {casey, utc(3, 15, 0min), false},
      {casey, utc(3, 13, 23h + 59min), false},
      // As texts these would compare wrongly at both ends.
      {casey, utc(4, 1, 0min), true},
      {casey, utc(4, 1, 23h + 59min), true},
      {casey, utc(4, 2, 0min), false},
      {dana, utc(3, 14, 9h), false},
      {dana, utc(3, 15, 9h), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(staff::is_covered_by_approved_absence(*db_, c.user, c.at), c.covered)
        << c.user << " " << c.at.time_since_epoch().count();
}

}  // namespace
}  // namespace pos::test
