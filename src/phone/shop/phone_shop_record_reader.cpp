#include "phone/shop/phone_shop_record_reader.hpp"

#include <algorithm>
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

RecordLayout::RecordLayout(std::span<const RecordColumn> columns, std::span<const int> first)
    : columns_(columns.begin(), columns.end()) {
  std::vector<bool> early(columns_.size(), false);
  for (int index : first) {
    read_order_.push_back(index);
    early[static_cast<std::size_t>(index)] = true;
  }
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (!early[i]) read_order_.push_back(static_cast<int>(i));
    names_.emplace_back(record_member_name(columns_[i].column));
    sorted_.push_back(static_cast<int>(i));
  }
  std::sort(sorted_.begin(), sorted_.end(), [&](int a, int b) {
    return names_[static_cast<std::size_t>(a)] < names_[static_cast<std::size_t>(b)];
  });
  rank_.resize(columns_.size());
  for (std::size_t i = 0; i < sorted_.size(); ++i) rank_[static_cast<std::size_t>(sorted_[i])] = i;
}

Result<json::Value> RecordLayout::read(const db::Row& row) const {
  // Members are laid out in name order first, then filled in read order.
  std::vector<json::Member> members(columns_.size());
  for (std::size_t i = 0; i < columns_.size(); ++i) members[i].key = names_[static_cast<std::size_t>(sorted_[i])];
  for (int index : read_order_) {
    const auto at = static_cast<std::size_t>(index);
    members[rank_[at]].value = TRY(read_column(row, index, columns_[at]));
  }
  return json::Value(json::Object::from_unsorted(std::move(members)));
}

Result<json::Value> read_record_row(const db::Row& row, std::span<const RecordColumn> columns,
                                    std::span<const int> first) {
  return RecordLayout(columns, first).read(row);
}

}  // namespace pos::phone
