// The goods lines of a layaway, read from its `items_json` text.
#pragma once

#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "customers/layaway_records.hpp"

namespace pos::customers {

// The lines of `items_json`: a JSON array of LayawayItem; the empty text has
// none. Anything else fails with the reader's text.
Result<std::vector<LayawayItem>> read_layaway_items(std::string_view items_json);

// The lines a new layaway reserves. A text that is not such a list, or a line
// whose quantity is below 1, is refused: storing goods that reserve nothing
// would let the same units be sold twice.
Result<std::vector<LayawayItem>> layaway_items_to_reserve(std::string_view items_json);

// The lines a completion or cancellation gives back. A stored text that does
// not read (rows of older releases) reserved nothing and so releases nothing;
// a line below 1 unit never reserved anything either and is skipped, so a
// release can only lower a reservation.
std::vector<LayawayItem> layaway_items_to_release(std::string_view stored_items_json);

}  // namespace pos::customers
