// The wait list through the command handler: reading the caller's object key
// by key, the three states, changes, the reservation link, guards, old rows.
#include <gtest/gtest.h>

#include "booking_test_support.hpp"

namespace pos::restaurant {
namespace {

using Ids = std::vector<std::int64_t>;

class WaitListCommands : public test::BookingTest {
 protected:
  // The stored fields of one entry, NULL shown as "~".
  std::string stored(const std::string& id) {
    return scalar_text(
        "SELECT customer_name || '|' || ifnull(phone, '~') || '|' || party_size || '|' || "
        "ifnull(quoted_minutes, '~') || '|' || ifnull(notes, '~') || '|' || ifnull(linked_reservation_id, '~') || "
        "'|' || ifnull(seated_at, '~') || '|' || ifnull(removed_at, '~') FROM wait_list WHERE id = " + id);
  }
};

TEST_F(WaitListCommands, AddingReadsEachKeyOnItsOwnAndAWrongKindCountsAsAbsent) {
  sign_in("Tom", "waiter");
  struct Case {
    const char* entry;
    const char* stored;
  };
  const Case cases[] = {
      {R"({})", "|~|1|~|~|~|~|~"},
      {R"(null)", "|~|1|~|~|~|~|~"},
      {R"("Ada")", "|~|1|~|~|~|~|~"},
      {R"([1,2])", "|~|1|~|~|~|~|~"},
      {R"({"customer_name":"Ada","phone":"0664","party_size":3,"quoted_minutes":15,"notes":"window"})",
       "Ada|0664|3|15|window|~|~|~"},
      {R"({"customer_name":"","phone":"","notes":""})", "||1|~||~|~|~"},
      {R"({"party_size":"4"})", "|~|1|~|~|~|~|~"},
      {R"({"party_size":4.5,"quoted_minutes":4.0})", "|~|1|~|~|~|~|~"},
      {R"({"party_size":-2,"quoted_minutes":0})", "|~|-2|0|~|~|~|~"},
      {R"({"party_size":18446744073709551615})", "|~|1|~|~|~|~|~"},
      {R"({"customer_name":7,"phone":true,"notes":{"a":1},"partySize":6,"extra":"x"})", "|~|1|~|~|~|~|~"},
  };
  for (const auto& c : cases) {
    const auto id = call_text("add_wait_list_entry", std::string(R"({"entry":)") + c.entry + "}");
    ASSERT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM wait_list"))) << c.entry;
    EXPECT_EQ(stored(id), c.stored) << c.entry;
  }
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list WHERE added_at GLOB "
                       "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"),
            static_cast<std::int64_t>(std::size(cases)));

  // A link to a reservation that does not exist: refused, nothing stored.
  EXPECT_EQ(call_text("add_wait_list_entry", R"({"entry":{"linked_reservation_id":77}})"),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list"), static_cast<std::int64_t>(std::size(cases)));
  EXPECT_EQ(call_text("add_wait_list_entry", "{}"),
            "ERR: invalid args `entry` for command `add_wait_list_entry`: "
            "command add_wait_list_entry missing required key entry");
}

TEST_F(WaitListCommands, SeatedAndRemovedAreFinalAndLeaveTheList) {
  sign_in("Tom", "waiter");
  const auto first = call_text("add_wait_list_entry", R"({"entry":{"customer_name":"A"}})");
  const auto second = call_text("add_wait_list_entry", R"({"entry":{"customer_name":"B"}})");
  const auto third = call_text("add_wait_list_entry", R"({"entry":{"customer_name":"C"}})");
  // The longest waiting first, whatever the ids.
  exec("UPDATE wait_list SET added_at = '2026-03-01 10:00:00' WHERE id = " + third);
  exec("UPDATE wait_list SET added_at = '2026-03-01 10:05:00' WHERE id = " + first);
  exec("UPDATE wait_list SET added_at = '2026-03-01 10:10:00' WHERE id = " + second);
  EXPECT_EQ(listed_ids("list_active_wait_list"), (Ids{std::stoll(third), std::stoll(first), std::stoll(second)}));

  EXPECT_EQ(call_text("seat_wait_list_entry", R"({"entryId":)" + first + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list WHERE id = " + first +
                       " AND seated_at IS NOT NULL AND removed_at IS NULL"),
            1);
  const auto seated = stored(first);
  // Seating again, removing, or changing a seated entry changes nothing.
  EXPECT_EQ(call_text("seat_wait_list_entry", R"({"entryId":)" + first + "}"), "null");
  EXPECT_EQ(call_text("remove_wait_list_entry", R"({"entryId":)" + first + "}"), "null");
  EXPECT_EQ(call_text("update_wait_list_entry", R"({"entryId":)" + first + R"(,"data":{"customer_name":"Z"}})"),
            "null");
  EXPECT_EQ(stored(first), seated);

  EXPECT_EQ(call_text("remove_wait_list_entry", R"({"entryId":)" + second + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list WHERE id = " + second +
                       " AND removed_at IS NOT NULL AND seated_at IS NULL"),
            1);
  const auto removed = stored(second);
  EXPECT_EQ(call_text("seat_wait_list_entry", R"({"entryId":)" + second + "}"), "null");
  EXPECT_EQ(call_text("update_wait_list_entry", R"({"entryId":)" + second + R"(,"data":{"party_size":9}})"),
            "null");
  EXPECT_EQ(stored(second), removed);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list WHERE seated_at IS NOT NULL AND removed_at IS NOT NULL"), 0);

  // Unknown ids answer null too.
  EXPECT_EQ(call_text("seat_wait_list_entry", R"({"entryId":999})"), "null");
  EXPECT_EQ(call_text("remove_wait_list_entry", R"({"entryId":999})"), "null");

  EXPECT_EQ(listed_ids("list_active_wait_list"), (Ids{std::stoll(third)}));
  EXPECT_EQ(call_text("remove_wait_list_entry", R"({"entryId":)" + third + "}"), "null");
  EXPECT_EQ(call_text("list_active_wait_list"), "[]");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list"), 3);
}

TEST_F(WaitListCommands, ChangingSetsTheFieldsGivenAndNeverClearsOrRelinks) {
  sign_in("Mara", "manager");
  const auto table = add_floor_table();
  const auto booked = call_text("db_create_reservation", booking(table, "Ada", "2026-03-01", "19:30"));
  const auto id = call_text(
      "add_wait_list_entry",
      R"({"entry":{"customer_name":"Ada","phone":"0664","party_size":2,"quoted_minutes":10,"notes":"n","linked_reservation_id":)" +
          booked + "}}");
  const auto change = [&](const std::string& data) {
    EXPECT_EQ(call_text("update_wait_list_entry", R"({"entryId":)" + id + R"(,"data":)" + data + "}"), "null")
        << data;
    return stored(id);
  };
  const std::string link = "|" + booked + "|~|~";
  EXPECT_EQ(change(R"({"phone":null,"notes":null,"quoted_minutes":null})"), "Ada|0664|2|10|n" + link);
  EXPECT_EQ(change(R"({"party_size":"5","quoted_minutes":2.0,"customer_name":1,"linked_reservation_id":null})"),
            "Ada|0664|2|10|n" + link);
  EXPECT_EQ(change(R"("not an object")"), "Ada|0664|2|10|n" + link);
  EXPECT_EQ(change(R"({"phone":"","notes":""})"), "Ada||2|10|" + link);
  EXPECT_EQ(change(R"({"customer_name":"Ada L","party_size":5,"quoted_minutes":25,"phone":"0676"})"),
            "Ada L|0676|5|25|" + link);
}

TEST_F(WaitListCommands, EveryCommandNeedsAnActiveSessionAndReadsItsArgumentsFirst) {
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"add_wait_list_entry", R"({"entry":{}})"},
           {"update_wait_list_entry", R"({"entryId":1,"data":{}})"},
           {"seat_wait_list_entry", R"({"entryId":1})"},
           {"remove_wait_list_entry", R"({"entryId":1})"},
           {"list_active_wait_list", "{}"}}) {
    EXPECT_EQ(call_text(name, args), "ERR: Authentication required") << name;
  }
  EXPECT_EQ(call_text("seat_wait_list_entry", R"({"entryId":"1"})").rfind(
                "ERR: invalid args `entryId` for command `seat_wait_list_entry`", 0),
            0u);
  EXPECT_EQ(call_text("update_wait_list_entry", R"({"entryId":1})"),
            "ERR: invalid args `data` for command `update_wait_list_entry`: "
            "command update_wait_list_entry missing required key data");

  sign_in("Ina", "warehouse", /*active=*/false);
  EXPECT_EQ(call_text("list_active_wait_list").rfind("ERR: ", 0), 0u);
  // Any active user will do: no permission key is checked.
  sign_in("Wes", "warehouse");
  EXPECT_EQ(call_text("add_wait_list_entry", R"({"entry":{}})"), "1");
  EXPECT_EQ(denied_rows(), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list"), 1);
}

TEST_F(WaitListCommands, OlderRowsReadWithEveryKeyAndNullsAsNull) {
  sign_in("Tom", "waiter");
  // As copied from the older list: only a name and a size.
  exec("INSERT INTO wait_list (customer_name, party_size, added_at) VALUES ('Old', 2, '2026-03-01 09:00:00')");
  exec("INSERT INTO wait_list (customer_name, phone, party_size, quoted_minutes, added_at, notes) "
       "VALUES ('New', '0664', 3, 20, '2026-03-01 09:30:00', 'terrace')");
  EXPECT_EQ(call_text("list_active_wait_list"),
            R"([{"id":1,"customer_name":"Old","phone":null,"party_size":2,"quoted_minutes":null,)"
            R"("added_at":"2026-03-01 09:00:00","seated_at":null,"removed_at":null,"linked_reservation_id":null,)"
            R"("notes":null},{"id":2,"customer_name":"New","phone":"0664","party_size":3,"quoted_minutes":20,)"
            R"("added_at":"2026-03-01 09:30:00","seated_at":null,"removed_at":null,"linked_reservation_id":null,)"
            R"("notes":"terrace"}])");
  // A row that cannot be read fails the whole listing, no partial list.
  exec("INSERT INTO wait_list (customer_name, party_size, added_at) VALUES ('Bad', 'many', '2026-03-01 10:00:00')");
  EXPECT_EQ(call_text("list_active_wait_list").rfind("ERR: ", 0), 0u);
}

}  // namespace
}  // namespace pos::restaurant
