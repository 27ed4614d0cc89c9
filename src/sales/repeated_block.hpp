// Placeholder product names ("aaaaaaaa", "abababab") that the product-pair
// insight drops: a text that is one short block written at least three times.
#pragma once

#include <string_view>

namespace pos::sales {

// True when the text (counted in code points) has at least 8 characters and
// is its first p characters repeated, for some block length p from 1 to
// min(n / 3, 8) that divides n.
bool is_repeated_block_text(std::string_view text);

}  // namespace pos::sales
