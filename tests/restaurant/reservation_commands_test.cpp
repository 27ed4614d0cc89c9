// Reservations through the command handler: booking, the two listings and
// their order, status changes, deletion and its links, guards, old rows.
#include <gtest/gtest.h>

#include <regex>

#include "booking_test_support.hpp"

namespace pos::restaurant {
namespace {

using Ids = std::vector<std::int64_t>;

class ReservationCommands : public test::BookingTest {};

TEST_F(ReservationCommands, BookingStoresWhatIsSentAndStartsPending) {
  sign_in("Mara", "manager");
  const auto table = add_floor_table();
  const auto id = call_text("db_create_reservation", booking(table, "Ada", "2026-03-01", "19:30"));
  ASSERT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM reservations")));

  const auto created_at = scalar_text("SELECT created_at FROM reservations WHERE id = " + id);
  EXPECT_TRUE(std::regex_match(created_at, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << created_at;
  EXPECT_EQ(call_text("get_all_reservations"),
            R"([{"id":)" + id + R"(,"table_id":)" + std::to_string(table) +
                R"(,"customer_name":"Ada","customer_phone":"","party_size":4,"reserved_date":"2026-03-01",)"
                R"("reserved_time":"19:30","reserved_at_utc":"","timezone_name":"Europe/Vienna",)"
                R"("duration_minutes":90,"notes":"","status":"pending","created_at":")" +
                created_at + R"("}])");

  // Nothing is checked beyond the schema: overlaps and odd values are stored.
  const auto twin = call_text("db_create_reservation", booking(table, "Ada", "2026-03-01", "19:30"));
  EXPECT_NE(twin, id);
  EXPECT_EQ(listed_ids("get_reservations_by_date", R"({"date":"2026-03-01"})").size(), 2u);

  // A table that does not exist: the database refuses, nothing is stored.
  EXPECT_EQ(call_text("db_create_reservation", booking(table + 50, "Bo", "2026-03-01", "20:00")),
            "ERR: FOREIGN KEY constraint failed");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM reservations"), 2);

  // Every argument is required and typed; 32-bit fields refuse wider numbers.
  auto body = booking(table, "Bo", "2026-03-01", "20:00");
  EXPECT_EQ(call_text("db_create_reservation",
                      std::regex_replace(body, std::regex(R"("partySize":4)"), R"("partySize":4294967296)"))
                .rfind("ERR: invalid args `partySize` for command `db_create_reservation`", 0),
            0u);
  EXPECT_EQ(call_text("db_create_reservation",
                      std::regex_replace(body, std::regex(R"(,"notes":"")"), R"(,"notes":null)")).rfind(
                "ERR: invalid args `notes`", 0),
            0u);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM reservations"), 2);
}

TEST_F(ReservationCommands, ListingsOrderByStartAndTheDateListingKeepsLiveStatusesOnly) {
  sign_in("Mara", "manager");
  const auto table = add_floor_table();
  auto book = [&](const char* date, const char* time, const char* utc) {
    return std::stoll(call_text("db_create_reservation", booking(table, "P", date, time, utc)));
  };
  const auto late = book("2026-03-01", "21:00", "2026-03-01T20:00:00.000Z");
  const auto early = book("2026-03-01", "12:00", "2026-03-01T11:00:00.000Z");
  const auto no_instant_late = book("2026-03-01", "20:00", "");
  const auto no_instant_early = book("2026-03-01", "09:00", "");
  // The local date counts, not the day of the UTC instant.
  const auto after_midnight = book("2026-03-01", "23:30", "2026-03-02T00:30:00.000Z");
  const auto other_day = book("2026-03-02", "12:00", "2026-03-02T11:00:00.000Z");

  EXPECT_EQ(listed_ids("get_all_reservations"),
            (Ids{other_day, after_midnight, late, early, no_instant_late, no_instant_early}));
  const std::string day = R"({"date":"2026-03-01"})";
  EXPECT_EQ(listed_ids("get_reservations_by_date", day),
            (Ids{no_instant_early, no_instant_late, early, late, after_midnight}));

  // Only "pending" and "confirmed" are live; any other text, "Pending" too,
  // is stored as sent and leaves the date's listing.
  const std::pair<std::int64_t, const char*> changes[] = {
      {late, "confirmed"}, {early, "seated"}, {no_instant_late, "cancelled"},
      {no_instant_early, "no_show"}, {after_midnight, "Pending"}};
  for (const auto& [id, status] : changes) {
    EXPECT_EQ(call_text("db_update_reservation_status",
                        R"({"id":)" + std::to_string(id) + R"(,"status":")" + status + R"("})"),
              "null");
  }
  EXPECT_EQ(scalar_text("SELECT status FROM reservations WHERE id = " + std::to_string(after_midnight)), "Pending");
  EXPECT_EQ(listed_ids("get_reservations_by_date", day), (Ids{late}));
  EXPECT_EQ(listed_ids("get_all_reservations").size(), 6u);
  EXPECT_EQ(call_text("get_reservations_by_date", R"({"date":"2026-03-05"})"), "[]");

  // Back to pending is allowed; an unknown id changes nothing and answers null.
  EXPECT_EQ(call_text("db_update_reservation_status",
                      R"({"id":)" + std::to_string(early) + R"(,"status":"pending"})"),
            "null");
  EXPECT_EQ(listed_ids("get_reservations_by_date", day), (Ids{early, late}));
  EXPECT_EQ(call_text("db_update_reservation_status", R"({"id":9999,"status":"seated"})"), "null");
  EXPECT_EQ(call_text("delete_reservation", R"({"id":9999})"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM reservations"), 6);
}

TEST_F(ReservationCommands, DeletingClearsTheLinksOfSessionsAndWaitingParties) {
  sign_in("Mara", "manager");
  const auto table = add_floor_table();
  const auto id = call_text("db_create_reservation", booking(table, "Ada", "2026-03-01", "19:30"));
  exec("INSERT INTO table_sessions (table_id, reservation_id) VALUES (" + std::to_string(table) + ", " + id + ")");
  const auto entry = call_text("add_wait_list_entry", R"({"entry":{"customer_name":"Ada","linked_reservation_id":)" +
                                                          id + "}}");
  EXPECT_EQ(call_text("delete_reservation", R"({"id":)" + id + "}"), "null");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM reservations"), 0);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM table_sessions WHERE reservation_id IS NULL"), 1);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM wait_list WHERE id = " + entry +
                       " AND linked_reservation_id IS NULL AND seated_at IS NULL AND removed_at IS NULL"),
            1);
  EXPECT_EQ(listed_ids("list_active_wait_list"), (Ids{std::stoll(entry)}));
}

TEST_F(ReservationCommands, ChangesNeedAssignAndListingsNeedASessionWithTableManagement) {
  const auto table = add_floor_table();
  const auto body = booking(table, "Ada", "2026-03-01", "19:30");
  const std::string date = R"({"date":"2026-03-01"})";

  // Nobody signed in: every command is refused; arguments are read first.
  for (const auto& [name, args] : std::vector<std::pair<std::string, std::string>>{
           {"db_create_reservation", body},
           {"db_update_reservation_status", R"({"id":1,"status":"seated"})"},
           {"delete_reservation", R"({"id":1})"},
           {"get_all_reservations", "{}"},
           {"get_reservations_by_date", date}}) {
    EXPECT_EQ(call_text(name, args), "ERR: Authentication required") << name;
  }
  EXPECT_EQ(call_text("get_reservations_by_date", "{}"),
            "ERR: invalid args `date` for command `get_reservations_by_date`: "
            "command get_reservations_by_date missing required key date");

  // A user without the keys is refused and the refusal is audited.
  const auto user = sign_in("Tom", "waiter");
  set_override(user.id, "table_management", false);
  set_override(user.id, "table_management.assign", false);
  EXPECT_EQ(call_text("db_create_reservation", body), "ERR: Permission denied: table_management.assign");
  EXPECT_EQ(call_text("delete_reservation", R"({"id":1})"), "ERR: Permission denied: table_management.assign");
  EXPECT_EQ(call_text("get_all_reservations"), "ERR: Permission denied: table_management");
  EXPECT_EQ(call_text("get_reservations_by_date", date), "ERR: Permission denied: table_management");
  EXPECT_EQ(denied_rows(), 4);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM reservations"), 0);

  // Viewing alone lists but cannot book.
  set_override(user.id, "table_management", true);
  EXPECT_EQ(call_text("get_all_reservations"), "[]");
  EXPECT_EQ(call_text("db_create_reservation", body), "ERR: Permission denied: table_management.assign");
  set_override(user.id, "table_management.assign", true);
  const auto id = call_text("db_create_reservation", body);
  EXPECT_EQ(id, std::to_string(scalar_int("SELECT MAX(id) FROM reservations")));
}

TEST_F(ReservationCommands, OlderRowsWithNullTextsReadAsEmptyText) {
  sign_in("Mara", "manager");
  const auto table = std::to_string(add_floor_table());
  exec("INSERT INTO reservations (table_id, customer_name, customer_phone, reserved_date, reserved_time, notes, "
       "created_at) VALUES (" + table + ", 'Old', NULL, '2026-03-01', '18:00', NULL, NULL)");
  const auto expected = R"([{"id":1,"table_id":)" + table +
                        R"(,"customer_name":"Old","customer_phone":"","party_size":1,"reserved_date":"2026-03-01",)"
                        R"("reserved_time":"18:00","reserved_at_utc":"","timezone_name":"UTC","duration_minutes":90,)"
                        R"("notes":"","status":"pending","created_at":""}])";
  EXPECT_EQ(call_text("get_all_reservations"), expected);
  EXPECT_EQ(call_text("get_reservations_by_date", R"({"date":"2026-03-01"})"), expected);

  // A party size beyond 32 bits cannot be answered: the listing fails whole.
  exec("INSERT INTO reservations (table_id, customer_name, party_size, reserved_date, reserved_time) VALUES (" +
       table + ", 'Huge', 4294967296, '2026-03-01', '19:00')");
  EXPECT_EQ(call_text("get_all_reservations").rfind("ERR: ", 0), 0u);
  EXPECT_EQ(call_text("get_reservations_by_date", R"({"date":"2026-03-01"})").rfind("ERR: ", 0), 0u);
}

}  // namespace
}  // namespace pos::restaurant
