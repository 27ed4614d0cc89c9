#include "json/map_cursor.hpp"

namespace pos::json {

Result<std::int64_t> json_map_next_i64(MapCursor& cursor) { return cursor.next_value<Codec<std::int64_t>>(); }

Result<std::optional<std::int64_t>> json_map_next_opt_i64(MapCursor& cursor) {
  return cursor.next_value<Codec<std::optional<std::int64_t>>>();
}

Result<std::uint64_t> json_map_next_u64(MapCursor& cursor) { return cursor.next_value<Codec<std::uint64_t>>(); }

Result<std::uint64_t> json_map_next_usize(MapCursor& cursor) { return cursor.next_value<UsizeCodec>(); }

Result<std::optional<std::string>> json_map_next_opt_string(MapCursor& cursor) {
  return cursor.next_value<Codec<std::optional<std::string>>>();
}

}  // namespace pos::json
