// The dining room's floors and the tables drawn on them, as the user interface
// receives them: one object a row, every column under its own name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace pos::restaurant {

// One `floors` row.
struct Floor {
  std::int64_t id = 0;
  std::string name;
  std::int32_t sort_order = 0;
  std::string background_image;

  friend bool operator==(const Floor&, const Floor&) = default;
};
POS_RECORD(Floor, "Floor",
           field("id", &Floor::id, required),
           field("name", &Floor::name, required),
           field("sort_order", &Floor::sort_order, required),
           field("background_image", &Floor::background_image, required));

inline constexpr std::string_view kEmptyGroupList = "[]";

// One `floor_tables` row: its layout on the plan and its live service state.
// `merged_with` is the stored JSON array text of the table's merge group,
// handed on as a string. A real that is not finite is written as null.
struct FloorTable {
  std::int64_t id = 0;
  std::int32_t number = 0;
  std::string name;
  std::int32_t capacity = 4;
  std::string shape = "square";
  std::string status = "available";
  std::int64_t floor_id = 0;
  double x = 10;
  double y = 10;
  double width = 12;
  double height = 12;
  double rotation = 0;
  std::string merged_with = std::string(kEmptyGroupList);
  std::string current_order_id;
  std::int32_t current_guests = 0;
  std::string seated_at;
  std::int64_t server_id = 0;
  std::string server_name;
  std::string color;
  std::string notes;

  friend bool operator==(const FloorTable&, const FloorTable&) = default;
};
POS_RECORD(FloorTable, "FloorTable",
           field("id", &FloorTable::id, required),
           field("number", &FloorTable::number, required),
           field("name", &FloorTable::name, required),
           field("capacity", &FloorTable::capacity, required),
           field("shape", &FloorTable::shape, required),
           field("status", &FloorTable::status, required),
           field("floor_id", &FloorTable::floor_id, required),
           field("x", &FloorTable::x, required),
           field("y", &FloorTable::y, required),
           field("width", &FloorTable::width, required),
           field("height", &FloorTable::height, required),
           field("rotation", &FloorTable::rotation, required),
           field("merged_with", &FloorTable::merged_with, required),
           field("current_order_id", &FloorTable::current_order_id, required),
           field("current_guests", &FloorTable::current_guests, required),
           field("seated_at", &FloorTable::seated_at, required),
           field("server_id", &FloorTable::server_id, required),
           field("server_name", &FloorTable::server_name, required),
           field("color", &FloorTable::color, required),
           field("notes", &FloorTable::notes, required));

}  // namespace pos::restaurant
