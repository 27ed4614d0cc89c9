#include "catalogs/compatibility_search_key.hpp"

#include "catalogs/query_aliases.hpp"
#include "catalogs/stop_words.hpp"
#include "db/db_error.hpp"
#include "db/utf8.hpp"
#include "db/value_helpers.hpp"

namespace pos::catalogs {
namespace {

constexpr std::size_t kMaxQueryCharacters = 80;

std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += db::decode_utf8_char(text, at).length;
  return count;
}

}  // namespace

std::optional<std::string> trimmed_filter(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  const std::string_view trimmed = db::trim_unicode(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

Result<SearchKey> compatibility_search_key(std::string_view query, const std::optional<std::string>& brand,
                                           CompatibilityCatalog catalog) {
  const std::string_view trimmed = db::trim_unicode(query);
  if (trimmed.empty() || scalar_count(trimmed) > kMaxQueryCharacters) {
    return std::unexpected(db::invalid_parameter_error("Enter a model name between 1 and 80 characters"));
  }
  const std::string normalised = remove_stop_words(letter_digit_key(trimmed), catalog);

  std::string search_key;
  if (brand) {
    search_key = strip_brand_prefix(normalised, *brand, catalog);
  } else if (auto inferred = infer_query_brand(normalised, catalog)) {
    // A key that is only the beginning of a brand's aliases ('sam') is
    // searched as it is, so that it can still name that brand's groups.
    search_key = inferred->remainder.empty() ? normalised
                                             : strip_brand_prefix(inferred->remainder, inferred->brand, catalog);
  } else {
    search_key = normalised;
  }
  if (search_key.empty() && !brand) {
    return std::unexpected(db::invalid_parameter_error("Enter a specific phone model"));
  }
  return SearchKey{std::string(trimmed), std::move(search_key)};
}

}  // namespace pos::catalogs
