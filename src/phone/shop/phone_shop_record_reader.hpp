// Turning one row of a phone-shop table into its record: a JSON object with
// one member per selected column, named after the column without a "_json"
// or "_ref" ending, converted by the column's kind.
#pragma once

#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/value.hpp"

namespace pos::phone {

enum class ColumnKind {
  Text,          // string; anything else fails the read
  OptionalText,  // string or null
  Integer,       // integer
  OptionalInteger,
  Real,          // integer or real as a number; a non-finite one gives null
  Flag,          // integer as true / false
  JsonArray,     // text parsed, must be an array
  JsonValue,     // text parsed, any JSON value
  OptionalJson,  // NULL, "" and "null" give null; other text is parsed
};

struct RecordColumn {
  std::string_view column;  // the column's name, the label of JSON refusals
  ColumnKind kind;
};

// The member name of a column: "diagnostics_json" -> "diagnostics",
// "item_photo_ref" -> "item_photo".
std::string_view record_member_name(std::string_view column);

// A family's columns with what reading a row needs worked out once: the
// order the columns are converted in (`first` positions ahead of the rest)
// and the members' names in ascending order.
class RecordLayout {
 public:
  explicit RecordLayout(std::span<const RecordColumn> columns, std::span<const int> first = {});

  // Converts the row's columns; the first failing column ends the read with
  // its error.
  Result<json::Value> read(const db::Row& row) const;

 private:
  std::vector<RecordColumn> columns_;
  std::vector<int> read_order_;
  std::vector<int> sorted_;          // column positions by member name
  std::vector<std::string> names_;   // member names, by column position
  std::vector<std::size_t> rank_;    // each column's place among the sorted members
};

Result<json::Value> read_record_row(const db::Row& row, std::span<const RecordColumn> columns,
                                    std::span<const int> first = {});

}  // namespace pos::phone
