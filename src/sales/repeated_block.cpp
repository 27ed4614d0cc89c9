#include "sales/repeated_block.hpp"

#include <algorithm>
#include <vector>

#include <unicode/utf8.h>

namespace pos::sales {

bool is_repeated_block_text(std::string_view text) {
  // Code points; a malformed byte counts as one character of its own.
  std::vector<UChar32> chars;
  chars.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, i, length, c);
    chars.push_back(c);
  }
  const std::size_t n = chars.size();
  if (n < 8) return false;
  const std::size_t longest = std::min<std::size_t>(n / 3, 8);
  for (std::size_t p = 1; p <= longest; ++p) {
    if (n % p != 0) continue;
    bool repeats = true;
    for (std::size_t i = p; i < n && repeats; ++i) repeats = chars[i] == chars[i - p];
    if (repeats) return true;
  }
  return false;
}

}  // namespace pos::sales
