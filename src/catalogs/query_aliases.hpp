// The brand words a query may start with, and the inference of the brand
// they name; the inferred brand only decides which prefix is cut from the
// query, it never filters the groups.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalogs/model_keys.hpp"

namespace pos::catalogs {

struct InferredBrand {
  std::string_view brand;
  std::string remainder;  // the key less the alias found; empty when the key is an alias's beginning
};

// First pass: the aliases that begin with the whole key, when they all name
// one brand (remainder empty). Second pass: the first alias, in table order,
// that the key begins with. None when neither finds one.
std::optional<InferredBrand> infer_query_brand(std::string_view key, CompatibilityCatalog catalog);

}  // namespace pos::catalogs
