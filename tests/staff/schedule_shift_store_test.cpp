#include "staff/schedule_shift_store.hpp"
#include "staff/schedule_test_support.hpp"

namespace pos::test {
namespace {

using namespace std::chrono_literals;
using staff::PlannedShiftWindow;

date::local_time<std::chrono::minutes> at(int y, unsigned m, unsigned d, std::chrono::minutes time) {
  return date::local_days{date::year{y} / date::month{m} / date::day{d}} + time;
}

class ScheduleShiftStore : public ScheduleTest {};

TEST_F(ScheduleShiftStore, ExceptionEngineWindowsCrossMidnightAndSurviveUnreadableTimes) {
  const auto anna = add_user("Anna", "cashier");
  const auto bob = add_user("Bob", "cashier");
  const auto night = seed_shift("night", anna, "2025-03-14", "22:00", "06:00");
  const auto round = seed_shift("round", anna, "2025-03-15", "09:00", "09:00");
  const auto no_end = seed_shift("no_end", anna, "2025-03-16", "09:00", "late");
  seed_shift("no_start", anna, "2025-03-17", "9h", "17:00");
  const auto cancelled = seed_shift("cancelled", bob, "2025-03-14", "10:00", "11:00");
  exec("UPDATE schedule_shifts SET status = 'cancelled' WHERE public_id = 'cancelled'");
  seed_shift("archived", bob, "2025-03-14", "12:00", "13:00", true);
  seed_shift("unassigned", std::nullopt, "2025-03-14", "12:00", "13:00");
  seed_shift("later", anna, "2025-03-18", "09:00", "17:00");

  auto mine = staff::list_user_schedule_shifts(*db_, anna, "2025-03-14", "2025-03-17");
  ASSERT_TRUE(mine) << mine.error().message;
  const std::vector<PlannedShiftWindow> expected_mine{
      {night, anna, at(2025, 3, 14, 22h), at(2025, 3, 15, 6h)},
      {round, anna, at(2025, 3, 15, 9h), at(2025, 3, 16, 9h)},
      {no_end, anna, at(2025, 3, 16, 9h), at(2025, 3, 16, 17h)},
  };
  EXPECT_EQ(*mine, expected_mine);

  // Everybody's: ordered by person first; every status counts.
  auto all = staff::list_user_schedule_shifts(*db_, std::nullopt, "2025-03-14", "2025-03-14");
  ASSERT_TRUE(all) << all.error().message;
  const std::vector<PlannedShiftWindow> expected_all{
      {night, anna, at(2025, 3, 14, 22h), at(2025, 3, 15, 6h)},
      {cancelled, bob, at(2025, 3, 14, 10h), at(2025, 3, 14, 11h)},
  };
  EXPECT_EQ(*all, expected_all);
}

TEST_F(ScheduleShiftStore, ImportedRowsWithoutAPersonMustBeArchived) {
  staff::NewScheduleShift shift;
  shift.public_id = "legacy_1";
  shift.user_name = "Who?";
  shift.date = "2025-03-14";
  shift.start_time = "09:00";
  shift.end_time = "17:00";
  auto refused = staff::db_add_schedule_shift(*db_, shift, "Boss", kPinnedNow);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "add_schedule_shift: user_id is required for non-archived shifts");

  shift.archived = true;
  auto id = staff::db_add_schedule_shift(*db_, shift, "Boss", kPinnedNow);
  ASSERT_TRUE(id) << id.error().message;
  EXPECT_EQ(shift_rows(), "legacy_1|null|2025-03-14|09:00|17:00|1|scheduled\n");
  EXPECT_EQ(text_of_sql("SELECT details FROM audit_log WHERE action = 'schedule_shift.created'"),
            "Created schedule shift for user (unresolved) on 2025-03-14 09:00-17:00");

  auto found = staff::find_schedule_shift_id(*db_, "legacy_1");
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, std::optional<std::int64_t>(*id));
  auto missing = staff::find_schedule_shift_id(*db_, "legacy_2");
  ASSERT_TRUE(missing);
  EXPECT_EQ(*missing, std::nullopt);
}

}  // namespace
}  // namespace pos::test
