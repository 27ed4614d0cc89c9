#include "restaurant/table_merge_store.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/db_error.hpp"
#include "db/statement.hpp"
#include "db/transaction.hpp"
#include "json/json.hpp"
#include "restaurant/floor_records.hpp"

namespace pos::restaurant {
namespace {

using IdList = std::vector<std::int64_t>;

constexpr std::string_view kMergedStatus = "merged";

constexpr std::string_view kSelectPrimary = "SELECT number, capacity, merged_with FROM floor_tables WHERE id = ?1";
constexpr std::string_view kSelectCandidate = "SELECT capacity, status FROM floor_tables WHERE id = ?1";
constexpr std::string_view kUpdateGroup = "UPDATE floor_tables SET merged_with = ?1, capacity = ?2 WHERE id = ?3";
constexpr std::string_view kMarkSecondary =
    "UPDATE floor_tables SET status = 'merged', merged_with = ?1, notes = ?2 WHERE id = ?3";
constexpr std::string_view kSelectUnmerging =
    "SELECT status, merged_with, current_order_id, current_guests, seated_at, server_id, server_name, notes, "
    "capacity FROM floor_tables WHERE id = ?1";
constexpr std::string_view kSelectGroup = "SELECT merged_with, capacity FROM floor_tables WHERE id = ?1";
constexpr std::string_view kSelectCapacity = "SELECT capacity FROM floor_tables WHERE id = ?1";
constexpr std::string_view kFreeTable =
    "UPDATE floor_tables SET status = 'available', current_order_id = '', current_guests = 0, seated_at = '', "
    "server_id = 0, server_name = '', merged_with = '[]', notes = '' WHERE id = ?1";
constexpr std::string_view kRestorePrimary =
    "UPDATE floor_tables SET capacity = ?1, merged_with = '[]', status = ?2, current_order_id = ?3, "
    "current_guests = ?4, seated_at = ?5, server_id = ?6, server_name = ?7, notes = ?8 WHERE id = ?9";

constexpr std::int64_t kMaxCapacity = std::numeric_limits<std::int32_t>::max();

// A stored group list; NULL or text that is not a JSON array of ids is an
// empty group.
IdList group_of(const std::optional<std::string>& text) {
  if (!text) return {};
  return json::parse_json_int_list(*text).value_or(IdList{});
}

bool holds(const IdList& list, std::int64_t id) { return std::ranges::find(list, id) != list.end(); }

// Seats are never written below 0 (a table's capacity may have been lowered
// since it joined its group), nor beyond what the column's readers take.
std::int64_t clamp_capacity(std::int64_t seats) { return std::clamp<std::int64_t>(seats, 0, kMaxCapacity); }

struct Primary {
  std::int32_t number = 0;
  std::int64_t capacity = 0;
  std::optional<std::string> merged_with;
};

struct Candidate {
  std::int64_t capacity = 0;
  std::string status;
};

// The row of the table being unmerged, kept to write its live state back.
struct Unmerging {
  std::string status;
  std::optional<std::string> merged_with;
  std::optional<std::string> current_order_id;
  std::int32_t current_guests = 0;
  std::optional<std::string> seated_at;
  std::int64_t server_id = 0;
  std::optional<std::string> server_name;
  std::optional<std::string> notes;
  std::int64_t capacity = 0;
};

Result<Primary> read_primary(const db::Row& row) {
  return Primary{TRY(row.get_int32(0)), TRY(row.get_int32(1)), TRY(row.get_optional_text(2))};
}

Result<Candidate> read_candidate(const db::Row& row) {
  return Candidate{TRY(row.get_int32(0)), TRY(row.get_text(1))};
}

Result<Unmerging> read_unmerging(const db::Row& row) {
  Unmerging u;
  u.status = TRY(row.get_text(0));
  u.merged_with = TRY(row.get_optional_text(1));
  u.current_order_id = TRY(row.get_optional_text(2));
  u.current_guests = TRY(row.get_int32(3));
  u.seated_at = TRY(row.get_optional_text(4));
  u.server_id = TRY(row.get_int64(5));
  u.server_name = TRY(row.get_optional_text(6));
  u.notes = TRY(row.get_optional_text(7));
  u.capacity = TRY(row.get_int32(8));
  return u;
}

Result<std::pair<std::optional<std::string>, std::int64_t>> read_group(const db::Row& row) {
  return std::pair<std::optional<std::string>, std::int64_t>{TRY(row.get_optional_text(0)), TRY(row.get_int32(1))};
}

Result<std::int64_t> read_capacity(const db::Row& row) { return row.get_int32(0); }

std::unexpected<Error> refuse(const std::string& message) {
  return std::unexpected(db::invalid_parameter_error(message));
}

// T is a secondary: free it, and take it off its primary's list and seats.
Result<void> leave_group(db::Connection& c, std::int64_t table_id, const Unmerging& table, std::int64_t primary_id) {
  TRY(db::conn_execute(c, kFreeTable, {table_id}));
  const auto [primary_list, primary_capacity] = TRY(db::query_row(c, kSelectGroup, {primary_id}, read_group));
  auto remaining = group_of(primary_list);
  std::erase(remaining, table_id);
  TRY(db::conn_execute(c, kUpdateGroup,
                       {json::to_text(remaining), clamp_capacity(primary_capacity - table.capacity), primary_id}));
  return {};
}

// T is a primary: free every table of its group once and take their present
// seats off T's; T keeps its own live state.
Result<void> split_group(db::Connection& c, std::int64_t table_id, const Unmerging& table, const IdList& group) {
  std::int64_t seats = table.capacity;
  IdList freed;
  for (const auto member : group) {
    if (holds(freed, member)) continue;
    freed.push_back(member);
    const auto capacity = TRY(db::query_row(c, kSelectCapacity, {member}, read_capacity));
    TRY(db::conn_execute(c, kFreeTable, {member}));
    seats -= capacity;
  }
  TRY(db::conn_execute(c, kRestorePrimary,
                       {clamp_capacity(seats), table.status, table.current_order_id.value_or(""),
                        table.current_guests, table.seated_at.value_or(""), table.server_id,
                        table.server_name.value_or(""), table.notes.value_or(""), table_id}));
  return {};
}

}  // namespace

Result<void> db_merge_floor_tables(db::Database& db, std::int64_t primary_id,
                                   std::span<const std::int64_t> secondary_ids) {
  if (secondary_ids.empty()) return {};
  auto guard = TRY(db.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));

  const auto primary = TRY(db::query_row(c, kSelectPrimary, {primary_id}, read_primary));
  auto group = group_of(primary.merged_with);
  std::int64_t seats = primary.capacity;
  for (const auto id : secondary_ids) {
    if (id == primary_id) return refuse("A table cannot be merged into itself");
    const auto candidate = TRY(db::query_row(c, kSelectCandidate, {id}, read_candidate));
    if (candidate.status == kMergedStatus) return refuse("Table " + std::to_string(id) + " is already merged");
    // A table the group already lists brought its seats when it joined.
    if (holds(group, id)) continue;
    group.push_back(id);
    seats += candidate.capacity;
  }
  if (seats > kMaxCapacity) return refuse("Merged capacity is out of range");

  TRY(db::conn_execute(c, kUpdateGroup, {json::to_text(group), clamp_capacity(seats), primary_id}));
  const auto back_to_primary = "[" + std::to_string(primary_id) + "]";
  const auto note = "Merged with Table " + std::to_string(primary.number);
  for (const auto id : secondary_ids) TRY(db::conn_execute(c, kMarkSecondary, {back_to_primary, note, id}));
  return tx.commit();
}

Result<void> db_unmerge_floor_table(db::Database& db, std::int64_t table_id) {
  auto guard = TRY(db.conn());
  auto& c = *guard;
  auto tx = TRY(db::Transaction::immediate(c));

  const auto table = TRY(db::query_row(c, kSelectUnmerging, {table_id}, read_unmerging));
  if (!table.merged_with) return {};
  const auto group = json::parse_json_int_list(*table.merged_with);
  // Not grouped, or a list that cannot be read: nothing to split.
  if (!group || group->empty()) return {};

  if (table.status == kMergedStatus) TRY(leave_group(c, table_id, table, group->front()));
  else TRY(split_group(c, table_id, table, *group));
  return tx.commit();
}

}  // namespace pos::restaurant
