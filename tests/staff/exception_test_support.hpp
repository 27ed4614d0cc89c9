// A store database with the shift exception commands registered, the shop's
// zone one hour east of UTC, and helpers to seed plans and worked shifts.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "commands/commands_test_support.hpp"
#include "staff/shift_exception_engine.hpp"
#include "staff/staff_commands.hpp"

namespace pos::test {

inline staff::Instant utc(const std::string& rfc3339) {
  auto at = parse_rfc3339(rfc3339);
  EXPECT_TRUE(at) << rfc3339;
  return at.value_or(staff::Instant{});
}

class ExceptionTest : public CommandsTest {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_zone_ = zone;
    ::setenv("TZ", "Etc/GMT-1", 1);
    ::tzset();
    CommandsTest::SetUp();
    commands::CommandTable table;
    staff::register_shift_exception_commands(table);
    start(std::move(table));
  }

  void TearDown() override {
    dispatcher_.reset();
    if (saved_zone_) ::setenv("TZ", saved_zone_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // A planned shift on the shop's wall clock.
  std::int64_t plan(std::int64_t user_id, const std::string& day, const std::string& start, const std::string& end) {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO schedule_shifts (public_id, user_id, date, start_time, end_time) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5)",
                                 {"sch_" + std::to_string(++next_public_id_), user_id, day, start, end});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // A worked shift; an empty clock-out leaves it open.
  std::int64_t worked(std::int64_t user_id, const std::string& clock_in, const std::string& clock_out = "") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, status) "
                                 "VALUES (?1, 'someone', ?2, ?3, ?4)",
                                 {user_id, clock_in, clock_out, clock_out.empty() ? "active" : "completed"});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::int64_t evaluate(std::int64_t user_id, const std::string& now) {
    auto count = staff::evaluate_for_user(*db_, user_id, "manager", {utc(now), staff::process_shop_zone()});
    EXPECT_TRUE(count) << count.error().message;
    return count.value_or(-1);
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, db::read_text);
    EXPECT_TRUE(value) << sql << ": " << (value ? "" : value.error().message);
    return value.value_or("<none>");
  }

  std::optional<std::string> saved_zone_;
  int next_public_id_ = 0;
};

}  // namespace pos::test
