// Values that cross into and out of SQLite: one of the five storage classes.
// `SqlValue` owns its value (built at run time, read from a row); `Param` is
// what a statement binds: a view of a value the caller owns for the call.
// Bound texts and blobs are copied by SQLite, so a Param only has to live
// until bind() returns; never keep Params of temporaries in a container.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pos::db {

using Bytes = std::vector<std::uint8_t>;

// Marks bytes to be bound as a BLOB (a text is bound as TEXT).
struct BlobView {
  std::span<const std::uint8_t> bytes;
};

struct SqlNull {
  friend bool operator==(SqlNull, SqlNull) = default;
};

using SqlValue = std::variant<SqlNull, std::int64_t, double, std::string, Bytes>;

class Param {
 public:
  using View = std::variant<SqlNull, std::int64_t, double, std::string_view, BlobView>;

  Param(std::nullptr_t) : view_(SqlNull{}) {}
  Param(std::nullopt_t) : view_(SqlNull{}) {}
  Param(SqlNull) : view_(SqlNull{}) {}
  // bool binds as 0 or 1, the schema's flag form.
  template <std::integral I>
  Param(I value) : view_(static_cast<std::int64_t>(value)) {}
  template <std::floating_point F>
  Param(F value) : view_(static_cast<double>(value)) {}
  Param(std::string_view text) : view_(text) {}
  Param(const std::string& text) : view_(std::string_view(text)) {}
  Param(const char* text) : view_(std::string_view(text)) {}
  Param(BlobView blob) : view_(blob) {}
  Param(const Bytes& bytes) : view_(BlobView{bytes}) {}
  Param(const SqlValue& value) : view_(view_of(value)) {}
  template <class T>
  Param(const std::optional<T>& value) : view_(value ? Param(*value).view_ : View(SqlNull{})) {}

  const View& view() const { return view_; }

 private:
  static View view_of(const SqlValue& value) {
    return std::visit([](const auto& v) -> View {
      using T = std::decay_t<decltype(v)>;
      if constexpr (std::is_same_v<T, std::string>) return std::string_view(v);
      else if constexpr (std::is_same_v<T, Bytes>) return BlobView{v};
      else return v;
    }, value);
  }

  View view_;
};

// The storage-class names used in error texts: "Null", "Integer", "Real",
// "Text", "Blob".
std::string_view storage_class_name(int sqlite_type);

}  // namespace pos::db
