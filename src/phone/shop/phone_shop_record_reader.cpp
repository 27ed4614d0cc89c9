#include "phone/shop/phone_shop_record_reader.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "phone/shop/phone_shop_fields.hpp"

namespace pos::phone {

std::string_view record_member_name(std::string_view column) {
  for (std::string_view ending : {std::string_view("_json"), std::string_view("_ref")}) {
    if (column.size() > ending.size() && column.ends_with(ending)) return column.substr(0, column.size() - ending.size());
  }
  return column;
}

namespace {

Result<json::Value> read_column(const db::Row& row, int index, const RecordColumn& column) {
  switch (column.kind) {
    case ColumnKind::Text: return json::Value(TRY(row.get_text(index)));
    case ColumnKind::OptionalText: {
      auto text = TRY(row.get_optional_text(index));
      return text ? json::Value(std::move(*text)) : json::Value();
    }
    case ColumnKind::Integer: return json::Value(TRY(row.get_int64(index)));
    case ColumnKind::OptionalInteger: {
      auto number = TRY(row.get_optional_int64(index));
      return number ? json::Value(*number) : json::Value();
    }
    case ColumnKind::Real: {
      double number = TRY(row.get_double(index));
      return std::isfinite(number) ? json::Value(number) : json::Value();
    }
    case ColumnKind::Flag: return json::Value(TRY(row.get_int64(index)) != 0);
    case ColumnKind::JsonArray: return parse_json_array_field(TRY(row.get_text(index)), column.column);
    case ColumnKind::JsonValue: return parse_json_field_text(TRY(row.get_text(index)), column.column);
    case ColumnKind::OptionalJson: return parse_optional_json_field(TRY(row.get_optional_text(index)), column.column);
  }
  return json::Value();
}

}  // namespace

Result<json::Value> read_record_row(const db::Row& row, std::span<const RecordColumn> columns,
                                    std::span<const int> first) {
  std::vector<json::Value> values(columns.size());
  std::vector<bool> done(columns.size(), false);
  for (int index : first) {
    values[static_cast<std::size_t>(index)] = TRY(read_column(row, index, columns[static_cast<std::size_t>(index)]));
    done[static_cast<std::size_t>(index)] = true;
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!done[i]) values[i] = TRY(read_column(row, static_cast<int>(i), columns[i]));
  }
  std::vector<json::Member> members;
  members.reserve(columns.size());
  for (std::size_t i = 0; i < columns.size(); ++i) {
    members.push_back({std::string(record_member_name(columns[i].column)), std::move(values[i])});
  }
  return json::Value(json::Object::from_unsorted(std::move(members)));
}

}  // namespace pos::phone
