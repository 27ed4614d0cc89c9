// The keys that every compatibility comparison uses: queries and model names
// are reduced to their letters and digits, lower-cased, and compared byte by
// byte; a leading brand word is removed by each catalogue's own prefix table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos::catalogs {

enum class CompatibilityCatalog { Case, Battery, Display, Charging, ScreenProtector };

// The Unicode alphabetic and numeric characters of `text`, in order, each
// replaced by its full Unicode lower-case mapping; everything else dropped.
std::string letter_digit_key(std::string_view text);

// The ASCII letters and digits of `text`, upper-cased (battery codes).
std::string code_key(std::string_view text);

// The brand with A-Z lower-cased and nothing else changed.
std::string brand_lower_form(std::string_view brand);

// `key` less at most one leading brand word, tried in the order of the
// catalogue's prefix table; a brand missing from the table removes its own
// lower form.
std::string strip_brand_prefix(std::string_view key, std::string_view brand, CompatibilityCatalog catalog);

// One model named in a group's `models_text`: the trimmed piece as stored and
// its key without the brand word.
struct ModelEntry {
  std::string display_text;
  std::string model_key;
};

// The models of `models_text`, split at , / ; and =, in their order; empty
// pieces are skipped.
std::vector<ModelEntry> model_entries(std::string_view models_text, std::string_view brand,
                                      CompatibilityCatalog catalog);

// The same entries with their display texts left inside `models_text`, for
// the scorers, which copy only the one that matched.
struct ModelEntryView {
  std::string_view display_text;
  std::string model_key;
};
std::vector<ModelEntryView> model_entry_views(std::string_view models_text, std::string_view brand,
                                              CompatibilityCatalog catalog);

}  // namespace pos::catalogs
