// A store database with the time-clock commands registered, helpers to seed
// shifts and read back what was stored, and fakes of the performance hooks
// that count their calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands_test_support.hpp"
#include "staff/staff_commands.hpp"
#include "staff/staff_hooks.hpp"

namespace pos::test {

// The pinned clock as the server writes it.
inline constexpr const char* kPinnedNowText = "2026-03-01T10:00:00.250+00:00";

class TimeClockTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    staff::set_staff_hooks(recording_hooks(/*evaluation_fails=*/false));
    commands::CommandTable table;
    staff::register_time_clock_commands(table);
    start(std::move(table));
  }

  void TearDown() override {
    dispatcher_.reset();
    staff::set_staff_hooks(staff::default_staff_hooks());
  }

  // Hooks whose evaluation records the user it ran for (and fails when asked);
  // the break check stays the real one.
  staff::StaffHooks recording_hooks(bool evaluation_fails) {
    staff::StaffHooks hooks = staff::default_staff_hooks();
    hooks.evaluate_for_user = [this, evaluation_fails](db::Database&, std::int64_t user_id,
                                                       std::string_view) -> Result<void> {
      std::lock_guard lock(evaluated_mutex_);
      evaluated_.push_back(user_id);
      if (evaluation_fails) return fail("exception engine offline");
      return {};
    };
    return hooks;
  }

  std::vector<std::int64_t> evaluated() {
    std::lock_guard lock(evaluated_mutex_);
    return evaluated_;
  }

  // A shift row as older versions or other writers may have left it.
  std::int64_t insert_shift(std::int64_t user_id, const std::string& clock_in, const std::string& status = "active",
                            const std::string& clock_out = "", const std::string& breaks = "[]") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO time_shifts (user_id, user_name, clock_in, clock_out, breaks_json, "
                                 "status) VALUES (?1, 'seeded', ?2, ?3, ?4, ?5)",
                                 {user_id, clock_in, clock_out, breaks, status});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string text_of_query(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto text = TRY(row.get_optional_text(0));
      return text.value_or("<null>");
    });
    return value ? *value : "<" + value.error().message + ">";
  }

  double real_of_query(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) { return row.get_double(0); });
    EXPECT_TRUE(value) << sql;
    return value.value_or(-1);
  }

  std::int64_t audit_rows(const std::string& action) {
    return scalar_int("SELECT COUNT(*) FROM audit_log WHERE action = '" + action + "'");
  }

  // A column of the newest audit row of `action`.
  std::string last_audit(const std::string& action, const std::string& column) {
    return text_of_query("SELECT " + column + " FROM audit_log WHERE action = '" + action +
                         "' ORDER BY id DESC LIMIT 1");
  }

  static std::string id_body(const std::string& key, std::int64_t id) {
    return "{\"" + key + "\":" + std::to_string(id) + "}";
  }

  std::mutex evaluated_mutex_;
  std::vector<std::int64_t> evaluated_;
};

}  // namespace pos::test
