// A store database with the planning commands registered and small helpers
// to seed and read planned shifts, templates, requests and audit rows.
#pragma once

#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "commands/commands_test_support.hpp"
#include "staff/schedule_commands.hpp"
#include "staff/staff_commands.hpp"

namespace pos::test {

class ScheduleTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    staff::register_schedule_commands(table);
    start(std::move(table));
  }

  // Seeds one row of `schedule_shifts` straight into the table.
  std::int64_t seed_shift(const std::string& public_id, std::optional<std::int64_t> user_id, const std::string& date,
                          const std::string& start_time, const std::string& end_time, bool archived = false,
                          const std::string& name_at_creation = "") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO schedule_shifts (public_id, user_id, user_name_at_creation, date, "
                                 "start_time, end_time, archived) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                 {public_id, user_id, name_at_creation, date, start_time, end_time, archived});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  // Signs in as an account that already exists.
  void act_as(std::int64_t id, const std::string& name, const std::string& role) {
    session_.set(commands::SessionUser{id, name, role, true});
  }

  std::string text_of_sql(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto text = TRY(row.get_optional_text(0));
      return text.value_or("<null>");
    });
    return value ? *value : "ERR: " + value.error().message;
  }

  std::int64_t audit_rows(const std::string& action) {
    return scalar_int(fmt::format("SELECT COUNT(*) FROM audit_log WHERE action = '{}'", action));
  }

  // Makes every audit write of the given actions fail, as a full disk or a
  // broken audit table would.
  void refuse_audit_rows(const std::string& action_pattern) {
    exec(fmt::format(
        "CREATE TRIGGER refuse_audit BEFORE INSERT ON audit_log WHEN NEW.action LIKE '{}' "
        "BEGIN SELECT RAISE(ABORT, 'audit refused'); END",
        action_pattern));
  }

  // The shifts' rows as "public_id|user_id|date|start|end|archived|status" lines.
  std::string shift_rows() {
    auto g = guard();
    std::string out;
    auto done = db::for_each_row(*g,
                                 "SELECT public_id, COALESCE(user_id, 'null'), date, start_time, end_time, archived, "
                                 "status FROM schedule_shifts ORDER BY id",
                                 {}, [&](const db::Row& row) -> Result<void> {
                                   for (int i = 0; i < 7; ++i) {
                                     auto value = TRY(row.get_value(i));
                                     if (i > 0) out += '|';
                                     if (auto* s = std::get_if<std::string>(&value)) out += *s;
                                     else if (auto* n = std::get_if<std::int64_t>(&value)) out += std::to_string(*n);
                                   }
                                   out += '\n';
                                   return {};
                                 });
    EXPECT_TRUE(done) << done.error().message;
    return out;
  }
};

}  // namespace pos::test
