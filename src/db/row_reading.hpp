// Turning result rows into program values: money in cents to amounts, reads
// whose failure is dropped, rows as JSON objects, and rows as declared records
// (column i fills field i).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/result.hpp"
#include "db/statement.hpp"
#include "json/record.hpp"
#include "json/value.hpp"

namespace pos::db {

// Cents as an amount in currency units: 1999 gives 19.99, -250 gives -2.5.
inline double cents_to_amount(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// A read marked "failure dropped": NULL, a wrong storage class or a failed
// conversion all give none, and the row is still read.
template <class T>
std::optional<T> drop_failure(Result<T> read) {
  if (!read) return std::nullopt;
  return std::optional<T>(std::move(*read));
}
template <class T>
std::optional<T> drop_failure(Result<std::optional<T>> read) {
  if (!read) return std::nullopt;
  return std::move(*read);
}

// How a column becomes a JSON value.
enum class ColumnKind {
  Text,
  OptionalText,
  Int64,
  OptionalInt64,
  Int32,
  OptionalInt32,
  Real,           // a NaN or infinity becomes null
  OptionalReal,
  Flag,           // INTEGER: true unless 0
  OptionalFlag,
};

Result<json::Value> read_json_column(const Row& row, int index, ColumnKind kind);

struct JsonColumn {
  std::string_view key;
  int index;
  ColumnKind kind;
};

// A row as a JSON object with the given keys; keys come out in byte order
// whatever the order of the list. The first failing read fails the row.
Result<json::Value> read_json_row(const Row& row, std::span<const JsonColumn> columns);
inline Result<json::Value> read_json_row(const Row& row, std::initializer_list<JsonColumn> columns) {
  return read_json_row(row, std::span<const JsonColumn>(columns.begin(), columns.size()));
}

// Reads a declared record from a row whose columns are its fields in
// declaration order, each by the exact read of its member type.
template <json::DeclaredRecord T>
Result<T> read_record_row(const Row& row) {
  T out{};
  Result<void> result;
  const auto& fields = json::record_def<T>.fields;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (([&] {
       if (!result) return;
       const auto& f = std::get<I>(fields);
       using Member = typename std::remove_cvref_t<decltype(f)>::member_type;
       auto value = row.get<Member>(static_cast<int>(I));
       if (!value) {
         result = std::unexpected(std::move(value).error());
         return;
       }
       out.*(f.member) = std::move(*value);
     }()),
     ...);
  }(std::make_index_sequence<std::tuple_size_v<std::remove_cvref_t<decltype(fields)>>>{});
  TRY(std::move(result));
  return out;
}

}  // namespace pos::db
