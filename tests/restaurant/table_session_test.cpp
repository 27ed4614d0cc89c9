// Opening, closing and reading the seating sessions of floor tables through
// the commands, over a real store database.
#include <string>

#include "table_session_test_support.hpp"

namespace pos::test {
namespace {

TEST_F(TableSessionTest, OpenWritesOneSessionPerTableWithItsDefaults) {
  const auto first = open(1);
  const auto id = scalar_int("SELECT id FROM table_sessions WHERE table_id = 1");
  const auto stamp = text("SELECT opened_at FROM table_sessions WHERE id = " + std::to_string(id));
  EXPECT_EQ(first, "{\"id\":" + std::to_string(id) + ",\"table_id\":1,\"restaurant_order_id\":null,\"server_id\":" +
                       std::to_string(user_.id) + ",\"guest_count\":1,\"opened_at\":\"" + stamp +
                       "\",\"closed_at\":null,\"transferred_from_session_id\":null,"
                       "\"merged_from_session_ids_json\":\"[]\",\"reservation_id\":null,\"created_at\":\"" + stamp +
                       "\"}");

  // A second open session for the same table, or one for a table that does
  // not exist, is refused and writes nothing.
  EXPECT_EQ(open(1), "ERR: table_already_open");
  EXPECT_EQ(open(99), "ERR: table_not_found");
  EXPECT_EQ(open(2, ",\"reservationId\":777"), "ERR: session insert failed: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions"), 1);

  // The guest count: below 2 becomes 1, anything else is kept; a given server is kept.
  const auto waiter = add_user("Omar", "waiter");
  struct Case {
    std::int64_t table;
    std::string extra;
    std::int64_t guests;
    std::int64_t server;
  };
  for (const Case& c : {Case{2, ",\"guestCount\":0", 1, user_.id}, Case{3, ",\"guestCount\":-4", 1, user_.id},
                        Case{4, ",\"guestCount\":5,\"serverId\":" + std::to_string(waiter), 5, waiter}}) {
    const auto answer = open(c.table, c.extra);
    ASSERT_EQ(answer.rfind("{\"id\":", 0), 0u) << answer;
    const auto where = " FROM table_sessions WHERE table_id = " + std::to_string(c.table);
    EXPECT_EQ(scalar_int("SELECT guest_count" + where), c.guests) << c.extra;
    EXPECT_EQ(scalar_int("SELECT server_id" + where), c.server) << c.extra;
  }
}

TEST_F(TableSessionTest, CloseEndsTheSessionOnceAndTheTableCanBeSeatedAgain) {
  const auto id = open_id(1);
  const auto closed = call_text("restaurant_close_table_session", "{\"sessionId\":" + std::to_string(id) + "}");
  EXPECT_NE(closed.find("\"closed_at\":\"" + text("SELECT closed_at FROM table_sessions WHERE id = " +
                                                    std::to_string(id)) + "\""),
            std::string::npos)
      << closed;
  EXPECT_EQ(call_text("restaurant_get_active_session_for_table", "{\"tableId\":1}"), "null");
  EXPECT_EQ(call_text("restaurant_close_table_session", "{\"sessionId\":" + std::to_string(id) + "}"),
            "ERR: session_already_closed");
  EXPECT_EQ(call_text("restaurant_close_table_session", "{\"sessionId\":4242}"), "ERR: session_not_found");
  // Without an order there is nothing to tell the event log.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events"), 0);

  const auto again = open_id(1);
  EXPECT_NE(again, id);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE table_id = 1"), 2);
  const auto active = call_text("restaurant_get_active_session_for_table", "{\"tableId\":1}");
  EXPECT_EQ(active.rfind("{\"id\":" + std::to_string(again) + ",", 0), 0u) << active;
}

TEST_F(TableSessionTest, ClosingASessionWithAnOrderLogsItForTheSignedInUser) {
  const auto id = open_id(1);
  const auto order = seed_order(1, "total_cents = 1200");
  ASSERT_EQ(call_text("restaurant_close_table_session", "{\"sessionId\":" + std::to_string(id) + "}").rfind("{", 0), 0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM restaurant_order_events"), 1);
  const auto where = " FROM restaurant_order_events WHERE order_id = " + std::to_string(order);
  EXPECT_EQ(text("SELECT event_type" + where), "table_closed");
  EXPECT_EQ(text("SELECT event_payload_json" + where), "{\"session_id\":" + std::to_string(id) + "}");
  EXPECT_EQ(scalar_int("SELECT actor_user_id" + where), user_.id);
  EXPECT_EQ(text("SELECT actor_name_at_event" + where) + "/" + text("SELECT actor_role" + where), "Nadia/admin");
  // The order itself is left as it was.
  EXPECT_EQ(text("SELECT service_status || '/' || payment_status || '/' || total_cents FROM restaurant_orders"),
            "new/unpaid/1200");
}

TEST_F(TableSessionTest, AFailedStepOrCommitLeavesNothingBehind) {
  const auto id = open_id(1);
  seed_order(1);
  exec("CREATE TRIGGER refuse_events BEFORE INSERT ON restaurant_order_events "
       "BEGIN SELECT RAISE(ABORT, 'event log is read-only'); END");
  EXPECT_EQ(call_text("restaurant_close_table_session", "{\"sessionId\":" + std::to_string(id) + "}"),
            "ERR: event append failed: event log is read-only");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE closed_at IS NULL"), 1);

  // A reference checked only at COMMIT makes the commit itself fail: the
  // insert is rolled back and the connection is usable at once.
  exec("CREATE TABLE seat_trap (table_ref INTEGER REFERENCES floor_tables(id) DEFERRABLE INITIALLY DEFERRED);"
       "CREATE TRIGGER trap_table_five AFTER INSERT ON table_sessions WHEN NEW.table_id = 5 "
       "BEGIN INSERT INTO seat_trap VALUES (424242); END");
  EXPECT_EQ(open(5), "ERR: commit failed: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE table_id = 5"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM seat_trap"), 0);
  EXPECT_EQ(open(4).rfind("{\"id\":", 0), 0u);
}

TEST_F(TableSessionTest, CommandsNeedASignedInUserWithTheRightKey) {
  open_id(1);
  sign_in("Sami", "cashier");
  const auto denied_before = denied_rows();
  EXPECT_EQ(call_text("restaurant_merge_table_sessions", "{\"targetTableId\":1,\"sourceTableIds\":[2]}")
                .rfind("ERR: ", 0),
            0u);
  EXPECT_EQ(denied_rows(), denied_before + 1);
  session_.clear();
  for (const std::string name : {"restaurant_get_active_session_for_table", "restaurant_open_table_session"})
    EXPECT_EQ(call_text(name, "{\"tableId\":1}").rfind("ERR: ", 0), 0u) << name;
  // A missing argument is refused before any guard runs.
  EXPECT_EQ(call_text("restaurant_open_table_session", "{}"),
            "ERR: invalid args `tableId` for command `restaurant_open_table_session`: command "
            "restaurant_open_table_session missing required key tableId");
}

}  // namespace
}  // namespace pos::test
