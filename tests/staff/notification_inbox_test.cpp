// The employee's own inbox through the command handler: unread filter,
// bounded limit, newest first, and no reach into another user's rows.
#include <gtest/gtest.h>

#include "staff/employee_notification_store.hpp"
#include "staff/exception_test_support.hpp"

namespace pos::test {
namespace {

class NotificationInboxTest : public ExceptionTest {
 protected:
  std::int64_t note(std::int64_t user, const std::string& title, const std::string& created_at) {
    staff::NewEmployeeNotification n;
    n.user_id = user;
    n.kind = "shift_exception";
    n.severity = "medium";
    n.title = title;
    n.body = "b";
    n.details_json = "{}";
    auto id = staff::insert_employee_notification(*db_, n);
    EXPECT_TRUE(id && *id);
    exec("UPDATE employee_notifications SET created_at = '" + created_at + "' WHERE id = " + std::to_string(**id));
    return **id;
  }

  std::string titles(const std::string& body = "{}") {
    auto answer = json::parse_json_value_text(call_text("list_my_notifications", body));
    if (!answer || !answer->is_array()) return "<not a list>";
    std::string out;
    for (const auto& row : answer->as_array()) out += row.as_object().find("title")->as_string() + " ";
    return out;
  }
};

TEST_F(NotificationInboxTest, ListsTheCallersUnreadNewestFirstWithinTheLimit) {
  const auto ann = sign_in("ann", "cashier");
  const auto bob = add_user("bob", "cashier");
  note(ann.id, "a", "2026-03-01 09:00:00");
  const auto b = note(ann.id, "b", "2026-03-01 10:00:00");
  note(ann.id, "c", "2026-03-01 10:00:00");  // same second: the higher id first
  const auto bobs = note(bob, "bob", "2026-03-01 11:00:00");

  EXPECT_EQ(titles(), "c b a ");
  EXPECT_EQ(titles(R"({"unreadOnly":null,"limit":null})"), "c b a ");
  EXPECT_EQ(titles(R"({"limit":0})"), "c ");
  EXPECT_EQ(titles(R"({"limit":-5})"), "c ");
  EXPECT_EQ(call_text("count_my_unread_notifications"), "3");

  EXPECT_EQ(call_text("mark_my_notification_read", R"({"notificationId":)" + std::to_string(b) + "}"), "null");
  exec("UPDATE employee_notifications SET read_at = '2000-01-01 00:00:00' WHERE id = " + std::to_string(b));
  EXPECT_EQ(call_text("mark_my_notification_read", R"({"notificationId":)" + std::to_string(b) + "}"), "null");
  EXPECT_EQ(text("SELECT read_at FROM employee_notifications WHERE id = " + std::to_string(b)), "2000-01-01 00:00:00");
  EXPECT_EQ(titles(), "c a ");
  EXPECT_EQ(titles(R"({"unreadOnly":false})"), "c b a ");
  EXPECT_EQ(call_text("count_my_unread_notifications"), "2");

  // Another user's notification is not found, and neither changes nor shows.
  EXPECT_EQ(call_text("mark_my_notification_read", R"({"notificationId":)" + std::to_string(bobs) + "}"),
            "ERR: Notification not found");
  EXPECT_EQ(call_text("dismiss_my_notification", R"({"notificationId":)" + std::to_string(bobs) + "}"),
            "ERR: Notification not found");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM employee_notifications WHERE read_at IS NULL AND dismissed_at IS NULL "
                       "AND user_id = " +
                       std::to_string(bob)),
            1);
  EXPECT_EQ(call_text("dismiss_my_notification", R"({"notificationId":4242})"), "ERR: Notification not found");

  const auto c = scalar_int("SELECT id FROM employee_notifications WHERE title = 'c'");
  EXPECT_EQ(call_text("dismiss_my_notification", R"({"notificationId":)" + std::to_string(c) + "}"), "null");
  EXPECT_EQ(call_text("dismiss_my_notification", R"({"notificationId":)" + std::to_string(c) + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT read_at = dismissed_at FROM employee_notifications WHERE id = " + std::to_string(c)), 1);
  EXPECT_EQ(titles(), "a ");
  EXPECT_EQ(call_text("count_my_unread_notifications"), "1");

  // Stored as written: details text unparsed, absent ids null.
  auto listed = json::parse_json_value_text(call_text("list_my_notifications", R"({"limit":1})"));
  ASSERT_TRUE(listed);
  const auto& row = listed->as_array().at(0).as_object();
  EXPECT_EQ(row.find("details_json")->as_string(), "{}");
  EXPECT_TRUE(row.find("exception_id")->is_null());
  EXPECT_TRUE(row.find("signal_type")->is_null());
}

TEST_F(NotificationInboxTest, LimitsAtOneHundredAndNeedsASession) {
  EXPECT_EQ(call_text("list_my_notifications"), "ERR: Authentication required");
  EXPECT_EQ(call_text("count_my_unread_notifications"), "ERR: Authentication required");
  const auto ann = sign_in("ann", "cashier");
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
      "INSERT INTO employee_notifications (user_id, kind, title, body) SELECT " +
      std::to_string(ann.id) + ", 'shift_exception', 't', 'b' FROM n");
  auto listed = json::parse_json_value_text(call_text("list_my_notifications", R"({"limit":500})"));
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->as_array().size(), 100u);
  EXPECT_NE(call_text("mark_my_notification_read", R"({"notificationId":"1"})").find("ERR: "), std::string::npos);
}

}  // namespace
}  // namespace pos::test
