// Keyset paging shared by the register's pages: the clamped page size and
// the rule that a cursor comes as a pair or not at all.
#pragma once

#include <algorithm>
#include <cstdint>

#include "base/result.hpp"
#include "phone/legacy_json.hpp"

namespace pos::electronics {

inline constexpr std::int64_t kMaxListPageSize = 200;
inline constexpr std::int64_t kMaxQuarantinePageSize = 100;

// The page size actually used: at least 1, at most `max_size`.
constexpr std::int64_t clamp_page_size(std::int64_t limit, std::int64_t max_size) {
  return std::clamp<std::int64_t>(limit, 1, max_size);
}

// Half a cursor would silently restart the walk or skip rows, so it is
// refused; an empty text still counts as given.
inline Result<void> require_cursor_pair(bool first_given, bool second_given) {
  if (first_given != second_given) return phone::refuse("both keyset cursor fields are required together");
  return {};
}

}  // namespace pos::electronics
