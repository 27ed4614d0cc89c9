#include "db/row_reading.hpp"

#include <cmath>
#include <vector>

namespace pos::db {

namespace {

json::Value real_value(double d) { return std::isfinite(d) ? json::Value(d) : json::Value(); }

template <class T, class Convert>
json::Value optional_value(const std::optional<T>& v, Convert convert) {
  return v ? convert(*v) : json::Value();
}

}  // namespace

Result<json::Value> read_json_column(const Row& row, int index, ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Text: return json::Value(TRY(row.get_text(index)));
    case ColumnKind::OptionalText: {
      auto v = TRY(row.get_optional_text(index));
      return v ? json::Value(std::move(*v)) : json::Value();
    }
    case ColumnKind::Int64: return json::Value(TRY(row.get_int64(index)));
    case ColumnKind::OptionalInt64:
      return optional_value(TRY(row.get_optional_int64(index)), [](std::int64_t i) { return json::Value(i); });
    case ColumnKind::Int32: return json::Value(static_cast<std::int64_t>(TRY(row.get_int32(index))));
    case ColumnKind::OptionalInt32:
      return optional_value(TRY(row.get_optional_int32(index)),
                            [](std::int32_t i) { return json::Value(static_cast<std::int64_t>(i)); });
    case ColumnKind::Real: return real_value(TRY(row.get_double(index)));
    case ColumnKind::OptionalReal: return optional_value(TRY(row.get_optional_double(index)), real_value);
    case ColumnKind::Flag: return json::Value(TRY(row.get_bool(index)));
    case ColumnKind::OptionalFlag:
      return optional_value(TRY(row.get_optional_bool(index)), [](bool b) { return json::Value(b); });
  }
  return json::Value();
}

Result<json::Value> read_json_row(const Row& row, std::span<const JsonColumn> columns) {
  std::vector<json::Member> members;
  members.reserve(columns.size());
  for (const auto& column : columns) {
    members.push_back(json::Member{std::string(column.key), TRY(read_json_column(row, column.index, column.kind))});
  }
  return json::Value(json::Object::from_unsorted(std::move(members)));
}

}  // namespace pos::db
