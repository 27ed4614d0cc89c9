// A store database with the owner alert, goal and outbox commands
// registered, and helpers that seed alert and outbox rows with plain SQL.
#pragma once

#include <string>
#include <vector>

#include "base/time_text.hpp"
#include "commands/commands_test_support.hpp"
#include "staff/alert_handover.hpp"
#include "staff/staff_commands.hpp"

namespace pos::test {

class AlertCommandsTest : public CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    commands::CommandTable table;
    staff::register_owner_alert_commands(table);
    start(std::move(table));
  }

  // An owner alert created at `created_at` ("YYYY-MM-DD HH:MM:SS").
  std::int64_t add_alert(std::int64_t user_id, const std::string& type, const std::string& severity,
                         const std::string& created_at, const std::string& details = "{}") {
    auto g = guard();
    auto done = db::conn_execute(*g,
                                 "INSERT INTO owner_alerts (user_id, signal_type, severity, details_json, created_at) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5)",
                                 {user_id, type, severity, details, created_at});
    EXPECT_TRUE(done) << done.error().message;
    return db::last_insert_rowid(*g);
  }

  std::string text(const std::string& sql) {
    auto g = guard();
    auto value = db::query_row(*g, sql, {}, [](const db::Row& row) -> Result<std::string> {
      auto t = TRY(row.get_optional_text(0));
      return t.value_or("NULL");
    });
    EXPECT_TRUE(value) << sql << ": " << value.error().message;
    return value.value_or("?");
  }
};

// Records every hand-over; refuses while `refusal` is set.
struct RecordingHandOver {
  struct Event {
    std::string type;
    std::string title;
    std::string body;
  };
  std::vector<Event> events;
  std::optional<std::string> refusal;

  staff::NotificationHandOver fn() {
    return [this](std::string_view type, const json::Value& event) -> Result<void> {
      events.push_back({std::string(type), event.get("title")->as_string(), event.get("body")->as_string()});
      if (refusal) return fail(*refusal);
      return {};
    };
  }
};

}  // namespace pos::test
