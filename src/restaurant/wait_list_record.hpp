// A party waiting for a table, as the caller receives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace pos::restaurant {

// One `wait_list` row, keyed by its column names; every key is written, an
// absent optional value as null.
struct WaitListEntry {
  std::int64_t id = 0;
  std::string customer_name;
  std::optional<std::string> phone;
  std::int64_t party_size = 0;
  std::optional<std::int64_t> quoted_minutes;
  std::string added_at;
  std::optional<std::string> seated_at;
  std::optional<std::string> removed_at;
  std::optional<std::int64_t> linked_reservation_id;
  std::optional<std::string> notes;

  friend bool operator==(const WaitListEntry&, const WaitListEntry&) = default;
};
POS_RECORD(WaitListEntry, "WaitListEntry",
           field("id", &WaitListEntry::id, required),
           field("customer_name", &WaitListEntry::customer_name, required),
           field("phone", &WaitListEntry::phone, optional),
           field("party_size", &WaitListEntry::party_size, required),
           field("quoted_minutes", &WaitListEntry::quoted_minutes, optional),
           field("added_at", &WaitListEntry::added_at, required),
           field("seated_at", &WaitListEntry::seated_at, optional),
           field("removed_at", &WaitListEntry::removed_at, optional),
           field("linked_reservation_id", &WaitListEntry::linked_reservation_id, optional),
           field("notes", &WaitListEntry::notes, optional));

// The fields of an entry as read from a caller's snake_case object; none where
// the key was absent or held a value of the wrong kind.
struct WaitListInput {
  std::optional<std::string> customer_name;
  std::optional<std::string> phone;
  std::optional<std::int64_t> party_size;
  std::optional<std::int64_t> quoted_minutes;
  std::optional<std::string> notes;
  std::optional<std::int64_t> linked_reservation_id;
};

// Reads the six keys one by one: texts must be JSON strings, numbers JSON
// integers within the signed 64-bit range (4.0 is of the wrong kind). A value
// that is not an object has none of the keys; other keys are ignored.
WaitListInput read_wait_list_input(const json::Value& value);

}  // namespace pos::restaurant
