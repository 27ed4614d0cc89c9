// An entry cursor over an object of a value tree, for the few readers written
// by hand: entries come in ascending key order; a value is read by asking for
// it after its key, and asking with no entry pending fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/codec.hpp"

namespace pos::json {

class MapCursor {
 public:
  explicit MapCursor(const Object& object) : object_(object), it_(object.begin()) {}

  // The next entry's key (its value becomes pending), or none at the end.
  std::optional<std::string_view> next_key() {
    if (it_ == object_.end()) return std::nullopt;
    pending_ = &it_->value;
    std::string_view key = it_->key;
    ++it_;
    ++consumed_;
    return key;
  }

  // Takes the pending value, reading it with the codec C.
  template <class C>
  Result<typename C::type> next_value() {
    if (pending_ == nullptr) return std::unexpected(value_is_missing());
    const Value* v = pending_;
    pending_ = nullptr;
    return C::from_value(*v);
  }

  // Drops the pending value unread.
  void skip_value() { pending_ = nullptr; }

  // Fails when entries were left unread.
  Result<void> end() const {
    if (consumed_ != object_.size()) {
      return std::unexpected(invalid_length(object_.size(), "fewer elements in map"));
    }
    return {};
  }

 private:
  const Object& object_;
  std::vector<Member>::const_iterator it_;
  const Value* pending_ = nullptr;
  std::size_t consumed_ = 0;
};

Result<std::int64_t> json_map_next_i64(MapCursor& cursor);
Result<std::optional<std::int64_t>> json_map_next_opt_i64(MapCursor& cursor);
Result<std::uint64_t> json_map_next_u64(MapCursor& cursor);
Result<std::uint64_t> json_map_next_usize(MapCursor& cursor);
Result<std::optional<std::string>> json_map_next_opt_string(MapCursor& cursor);

}  // namespace pos::json
