// The reduction of a typed phone model to the key that the scorers compare:
// letters and digits, stop words out, a leading brand word out.
#pragma once

#include <optional>
#include <string>

#include "base/result.hpp"
#include "catalogs/model_keys.hpp"

namespace pos::catalogs {

struct SearchKey {
  std::string query;       // trimmed, otherwise as typed
  std::string search_key;  // empty only when a brand was given
};

// The trimmed value, or none when it is absent or blank.
std::optional<std::string> trimmed_filter(const std::optional<std::string>& value);

// Refuses a query outside 1 to 80 characters after trimming and a query that
// leaves no key without a brand, both as "Invalid parameter name: ..."
// refusals. `brand` is the trimmed filter.
Result<SearchKey> compatibility_search_key(std::string_view query, const std::optional<std::string>& brand,
                                           CompatibilityCatalog catalog);

}  // namespace pos::catalogs
