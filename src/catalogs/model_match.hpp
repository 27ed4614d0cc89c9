// The scorers: whether one catalogue group fits the search key, how well
// (`match_rank` 0 exact model, 1 model beginning, 2 partial, 3 brand or open
// search) and which model matched. Pure functions of their inputs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "catalogs/compatibility_search.hpp"
#include "catalogs/model_keys.hpp"

namespace pos::catalogs {

struct CompatibilitySearchInputs {
  std::string search_key;
  std::string search_code_key;  // battery catalogue only
  std::unordered_map<std::string, std::string> type_names;
};

struct ModelScore {
  int match_rank = 0;
  std::optional<std::string> matched_model;
};

// The catalogue's levels over one group's brand, models and (battery) code.
std::optional<ModelScore> score_group(CompatibilityCatalog catalog, std::string_view search_key,
                                      std::string_view search_code_key, std::string_view brand,
                                      std::string_view models_text, std::string_view battery_code = {});

// Each takes a row whose type name and scoring fields are still empty and
// answers it completed, or none when the group does not match.
std::optional<CaseCompatibilityMatch> score_case_group(const CompatibilitySearchInputs& inputs,
                                                       CaseCompatibilityMatch row);
std::optional<BatteryCompatibilityMatch> score_battery_group(const CompatibilitySearchInputs& inputs,
                                                             BatteryCompatibilityMatch row);
std::optional<PartCompatibilityMatch> score_display_group(const CompatibilitySearchInputs& inputs,
                                                          PartCompatibilityMatch row);
std::optional<PartCompatibilityMatch> score_charging_group(const CompatibilitySearchInputs& inputs,
                                                           PartCompatibilityMatch row);
std::optional<ScreenProtectorCompatibilityMatch> score_screen_protector_group(
    const CompatibilitySearchInputs& inputs, ScreenProtectorCompatibilityMatch row);

}  // namespace pos::catalogs
