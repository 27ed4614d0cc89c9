// The words of each catalogue that say what kind of part is wanted rather
// than which phone; they are cut out of the query's key before it is matched.
#pragma once

#include <string>
#include <string_view>

#include "catalogs/model_keys.hpp"

namespace pos::catalogs {

// `key` with every stop word of the catalogue removed, word by word in the
// list's order, each word in one left-to-right pass as a raw substring. The
// case list's "phone" stays where it ends "iphone", so a case query for an
// iPhone keeps its brand word like in the other catalogues.
std::string remove_stop_words(std::string_view key, CompatibilityCatalog catalog);

}  // namespace pos::catalogs
