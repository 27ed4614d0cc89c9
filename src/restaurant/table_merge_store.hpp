// Merge groups of floor tables: tables pushed together for a larger party.
// The primary keeps serving the party and carries the ids of its secondary
// tables in `merged_with` and the seats of the whole group in `capacity`;
// each secondary is "merged", points back to its primary with a one-element
// list and carries the note "Merged with Table <primary number>". Both
// operations run in one immediate transaction and leave every row as it was
// when they fail.
#pragma once

#include <cstdint>
#include <span>

#include "base/result.hpp"
#include "db/database.hpp"

namespace pos::restaurant {

// Adds `secondary_ids` to the group of `primary_id`, in the order given. A
// table's seats count once in the group: an id given twice, or one the group
// already lists, adds nothing more. An empty list does nothing at all.
// Refusals ("Invalid parameter name: A table cannot be merged into itself",
// "Invalid parameter name: Table <id> is already merged", and "Invalid
// parameter name: Merged capacity is out of range" for a group of more seats
// than a capacity holds); a missing table fails with "Query returned no rows".
Result<void> db_merge_floor_tables(db::Database& db, std::int64_t primary_id,
                                   std::span<const std::int64_t> secondary_ids);

// Called on a primary, frees every table of its group and takes their present
// seats off its own; called on a secondary, frees that table alone and takes
// it off its primary's list and seats. A freed table is "available" with its
// live columns cleared. A table whose list is empty or not a list of ids is
// left alone. No capacity is written below 0.
Result<void> db_unmerge_floor_table(db::Database& db, std::int64_t table_id);

}  // namespace pos::restaurant
