// The bookshop's catalogue search: free text through the full-text index
// (an exact ISBN hit first, then relevance, name and barcode) narrowed by
// the school classification, one page of 1 to 200 cards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "rentals/bookstore_catalog_records.hpp"

namespace pos::rentals {

struct CatalogSearch {
  std::optional<std::string> query;
  std::optional<std::string> school_level;
  std::optional<std::string> grade;
  std::optional<std::string> curriculum;
  std::optional<std::string> subject;
  std::optional<std::string> academic_year;
  std::int64_t offset = 0;
  std::int64_t limit = 50;
};

// Maximal runs of characters with the Unicode Alphabetic or Numeric property.
std::vector<std::string> catalog_query_tokens(std::string_view text);

// An FTS5 prefix phrase for `word`: quoted, inner quotes doubled, then "*".
std::string catalog_prefix_term(std::string_view word);

Result<CatalogSearchPage> db_bookstore_search_catalog(db::Database& db, const CatalogSearch& search);

}  // namespace pos::rentals
