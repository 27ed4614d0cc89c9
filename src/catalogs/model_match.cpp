#include "catalogs/model_match.hpp"

#include "catalogs/brand_tables.hpp"

namespace pos::catalogs {
namespace {

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool names_group_brand(CompatibilityCatalog catalog, std::string_view search_key, std::string_view brand) {
  const std::string lower = brand_lower_form(brand);
  if (const BrandWords* row = find_brand_aliases(catalog, lower)) {
    for (std::string_view alias : row->words) {
      if (search_key.size() <= 2 ? alias == search_key : alias.starts_with(search_key)) return true;
    }
    return false;
  }
  return letter_digit_key(lower) == search_key;
}

// Display and screen protector groups match partly on all their models run
// together, and name no model then.
bool whole_list_partial(CompatibilityCatalog catalog) {
  return catalog == CompatibilityCatalog::Display || catalog == CompatibilityCatalog::ScreenProtector;
}

std::string type_name_of(const CompatibilitySearchInputs& inputs, const std::string& type_key) {
  const auto found = inputs.type_names.find(type_key);
  return found == inputs.type_names.end() ? type_key : found->second;
}

template <class Match>
std::optional<Match> complete(Match row, std::optional<ModelScore> score) {
  if (!score) return std::nullopt;
  row.match_rank = score->match_rank;
  row.exact_model_match = score->match_rank == 0;
  row.matched_model = std::move(score->matched_model);
  return row;
}

}  // namespace

std::optional<ModelScore> score_group(CompatibilityCatalog catalog, std::string_view search_key,
                                      std::string_view search_code_key, std::string_view brand,
                                      std::string_view models_text, std::string_view battery_code) {
  if (catalog == CompatibilityCatalog::Battery && search_code_key.size() >= 3) {
    const std::string group_code = code_key(battery_code);
    if (!group_code.empty() && (contains(group_code, search_code_key) || contains(search_code_key, group_code))) {
      return ModelScore{0, std::nullopt};
    }
  }
  if (search_key.empty()) return ModelScore{3, std::nullopt};
  if (names_group_brand(catalog, search_key, brand)) return ModelScore{3, std::nullopt};

  const auto entries = model_entry_views(models_text, brand, catalog);
  for (const ModelEntryView& entry : entries) {
    if (entry.model_key == search_key) return ModelScore{0, std::string(entry.display_text)};
  }
  for (const ModelEntryView& entry : entries) {
    if (entry.model_key.starts_with(search_key)) return ModelScore{1, std::string(entry.display_text)};
  }
  if (whole_list_partial(catalog)) {
    if (contains(letter_digit_key(models_text), search_key)) return ModelScore{2, std::nullopt};
    return std::nullopt;
  }
  for (const ModelEntryView& entry : entries) {
    if (!entry.model_key.empty() && (contains(entry.model_key, search_key) || contains(search_key, entry.model_key))) {
      return ModelScore{2, std::string(entry.display_text)};
    }
  }
  return std::nullopt;
}

std::optional<CaseCompatibilityMatch> score_case_group(const CompatibilitySearchInputs& inputs,
                                                       CaseCompatibilityMatch row) {
  row.case_type_name = type_name_of(inputs, row.case_type);
  auto score = score_group(CompatibilityCatalog::Case, inputs.search_key, {}, row.brand, row.models_text);
  return complete(std::move(row), std::move(score));
}

std::optional<BatteryCompatibilityMatch> score_battery_group(const CompatibilitySearchInputs& inputs,
                                                             BatteryCompatibilityMatch row) {
  row.part_type_name = type_name_of(inputs, row.part_type);
  auto score = score_group(CompatibilityCatalog::Battery, inputs.search_key, inputs.search_code_key, row.brand,
                           row.models_text, row.battery_code);
  return complete(std::move(row), std::move(score));
}

std::optional<PartCompatibilityMatch> score_display_group(const CompatibilitySearchInputs& inputs,
                                                          PartCompatibilityMatch row) {
  row.part_type_name = type_name_of(inputs, row.part_type);
  auto score = score_group(CompatibilityCatalog::Display, inputs.search_key, {}, row.brand, row.models_text);
  return complete(std::move(row), std::move(score));
}

std::optional<PartCompatibilityMatch> score_charging_group(const CompatibilitySearchInputs& inputs,
                                                           PartCompatibilityMatch row) {
  row.part_type_name = type_name_of(inputs, row.part_type);
  auto score = score_group(CompatibilityCatalog::Charging, inputs.search_key, {}, row.brand, row.models_text);
  return complete(std::move(row), std::move(score));
}

std::optional<ScreenProtectorCompatibilityMatch> score_screen_protector_group(
    const CompatibilitySearchInputs& inputs, ScreenProtectorCompatibilityMatch row) {
  row.line_name = type_name_of(inputs, row.line_id);
  auto score = score_group(CompatibilityCatalog::ScreenProtector, inputs.search_key, {}, row.brand, row.models_text);
  return complete(std::move(row), std::move(score));
}

}  // namespace pos::catalogs
