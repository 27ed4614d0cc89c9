#include "education/schedule_slot_store.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "db/statement.hpp"
#include "education/identifiers.hpp"

namespace pos::education {
namespace {

constexpr std::string_view kInsertSlotSql =
    "INSERT INTO education_group_schedule_slots(id,group_id,weekday,start_time,end_time,created_at) "
    "VALUES (?1,?2,?3,?4,?5,?6)";

struct StoredSlot {
  std::string id;
  std::int64_t weekday = 0;
  std::string start_time;
  bool kept = false;
};

Result<void> insert_slot(db::Connection& connection, std::string_view group_id, const EducationScheduleSlotInput& slot,
                         std::string_view timestamp) {
  TRY(db::conn_execute(
      connection, kInsertSlotSql,
      {new_prefixed_id("edu-slot"), group_id, slot.weekday, slot.start_time, slot.end_time, timestamp}));
  return {};
}

}  // namespace

Result<void> insert_group_slots(db::Connection& connection, std::string_view group_id,
                                std::span<const EducationScheduleSlotInput> slots, std::string_view timestamp) {
  for (const EducationScheduleSlotInput& slot : slots) TRY(insert_slot(connection, group_id, slot, timestamp));
  return {};
}

Result<void> replace_group_slots(db::Connection& connection, std::string_view group_id,
                                 std::span<const EducationScheduleSlotInput> slots, std::string_view timestamp) {
  auto stored = TRY(
      db::query_rows(connection, "SELECT id,weekday,start_time FROM education_group_schedule_slots WHERE group_id=?1",
                     {group_id}, [](const db::Row& row) -> Result<StoredSlot> {
                       return StoredSlot{TRY(row.get_text(0)), TRY(row.get_int64(1)), TRY(row.get_text(2))};
                     }));

  // Each stored slot is taken over by the first listed slot with its weekday
  // and start time; a second one is inserted and meets the unique rule.
  std::vector<const StoredSlot*> taken_over(slots.size(), nullptr);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    auto match = std::ranges::find_if(stored, [&](const StoredSlot& s) {
      return !s.kept && s.weekday == slots[i].weekday && s.start_time == slots[i].start_time;
    });
    if (match != stored.end()) {
      match->kept = true;
      taken_over[i] = &*match;
    }
  }

  for (const StoredSlot& slot : stored) {
    if (slot.kept) continue;
    TRY(db::conn_execute(connection, "UPDATE education_sessions SET schedule_slot_id=NULL WHERE schedule_slot_id=?1",
                         {slot.id}));
    TRY(db::conn_execute(connection, "DELETE FROM education_group_schedule_slots WHERE id=?1", {slot.id}));
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (taken_over[i]) {
      TRY(db::conn_execute(connection, "UPDATE education_group_schedule_slots SET end_time=?1 WHERE id=?2",
                           {slots[i].end_time, taken_over[i]->id}));
    } else {
      TRY(insert_slot(connection, group_id, slots[i], timestamp));
    }
  }
  return {};
}

}  // namespace pos::education
