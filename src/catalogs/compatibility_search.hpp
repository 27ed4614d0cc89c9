// The five compatibility searches: the phone model as the user typed it, an
// optional type filter and an optional brand give the installed catalogue's
// groups that fit, best first (at most 50, with the total before that limit),
// together with the catalogue's status read under the same hold of the
// connection. The searches only read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "catalogs/bundle_records.hpp"
#include "db/database.hpp"
#include "json/json.hpp"

namespace pos::catalogs {

// ---------------------------------------------------------------- match records
// `match_rank` (0 best .. 3) orders the matches and is not written to JSON;
// `exact_model_match` is true exactly when it is 0.

struct CaseCompatibilityMatch {
  std::string group_id;
  std::string case_type;
  std::string case_type_name;
  std::string brand;
  std::string models_text;
  std::string case_label;
  std::string case_ref;
  std::string source_name;
  std::string source_url;
  std::string source_date;
  std::optional<std::string> matched_model;
  bool exact_model_match = false;
  int match_rank = 0;
};
POS_RECORD(CaseCompatibilityMatch, "CaseCompatibilityMatch",
           field("group_id", &CaseCompatibilityMatch::group_id, required),
           field("case_type", &CaseCompatibilityMatch::case_type, required),
           field("case_type_name", &CaseCompatibilityMatch::case_type_name, required),
           field("brand", &CaseCompatibilityMatch::brand, required),
           field("models_text", &CaseCompatibilityMatch::models_text, required),
           field("case_label", &CaseCompatibilityMatch::case_label, required),
           field("case_ref", &CaseCompatibilityMatch::case_ref, required),
           field("source_name", &CaseCompatibilityMatch::source_name, required),
           field("source_url", &CaseCompatibilityMatch::source_url, required),
           field("source_date", &CaseCompatibilityMatch::source_date, required),
           field("matched_model", &CaseCompatibilityMatch::matched_model, optional),
           field("exact_model_match", &CaseCompatibilityMatch::exact_model_match, required));

struct BatteryCompatibilityMatch {
  std::string group_id;
  std::string part_type;
  std::string part_type_name;
  std::string brand;
  std::string battery_code;
  std::string models_text;
  std::string part_label;
  std::optional<std::int64_t> nominal_capacity_mah;
  std::optional<double> nominal_voltage;
  std::int64_t cell_count = 0;
  std::optional<std::string> matched_model;
  bool exact_model_match = false;
  int match_rank = 0;
};
POS_RECORD(BatteryCompatibilityMatch, "BatteryCompatibilityMatch",
           field("group_id", &BatteryCompatibilityMatch::group_id, required),
           field("part_type", &BatteryCompatibilityMatch::part_type, required),
           field("part_type_name", &BatteryCompatibilityMatch::part_type_name, required),
           field("brand", &BatteryCompatibilityMatch::brand, required),
           field("battery_code", &BatteryCompatibilityMatch::battery_code, required),
           field("models_text", &BatteryCompatibilityMatch::models_text, required),
           field("part_label", &BatteryCompatibilityMatch::part_label, required),
           field("nominal_capacity_mah", &BatteryCompatibilityMatch::nominal_capacity_mah, optional),
           field("nominal_voltage", &BatteryCompatibilityMatch::nominal_voltage, optional),
           field("cell_count", &BatteryCompatibilityMatch::cell_count, required),
           field("matched_model", &BatteryCompatibilityMatch::matched_model, optional),
           field("exact_model_match", &BatteryCompatibilityMatch::exact_model_match, required));

// Display and charging catalogues.
struct PartCompatibilityMatch {
  std::string group_id;
  std::string part_type;
  std::string part_type_name;
  std::string brand;
  std::string models_text;
  std::string part_label;
  std::optional<std::string> matched_model;
  bool exact_model_match = false;
  int match_rank = 0;
};
POS_RECORD(PartCompatibilityMatch, "PartCompatibilityMatch",
           field("group_id", &PartCompatibilityMatch::group_id, required),
           field("part_type", &PartCompatibilityMatch::part_type, required),
           field("part_type_name", &PartCompatibilityMatch::part_type_name, required),
           field("brand", &PartCompatibilityMatch::brand, required),
           field("models_text", &PartCompatibilityMatch::models_text, required),
           field("part_label", &PartCompatibilityMatch::part_label, required),
           field("matched_model", &PartCompatibilityMatch::matched_model, optional),
           field("exact_model_match", &PartCompatibilityMatch::exact_model_match, required));

struct ScreenProtectorCompatibilityMatch {
  std::string group_id;
  std::string line_id;
  std::string line_name;
  std::string brand;
  std::string models_text;
  std::string source_date;
  std::optional<std::string> matched_model;
  bool exact_model_match = false;
  int match_rank = 0;
};
POS_RECORD(ScreenProtectorCompatibilityMatch, "ScreenProtectorCompatibilityMatch",
           field("group_id", &ScreenProtectorCompatibilityMatch::group_id, required),
           field("line_id", &ScreenProtectorCompatibilityMatch::line_id, required),
           field("line_name", &ScreenProtectorCompatibilityMatch::line_name, required),
           field("brand", &ScreenProtectorCompatibilityMatch::brand, required),
           field("models_text", &ScreenProtectorCompatibilityMatch::models_text, required),
           field("source_date", &ScreenProtectorCompatibilityMatch::source_date, required),
           field("matched_model", &ScreenProtectorCompatibilityMatch::matched_model, optional),
           field("exact_model_match", &ScreenProtectorCompatibilityMatch::exact_model_match, required));

// ---------------------------------------------------------------- search results
// "query" is the trimmed query, "normalized_query" the key the groups were
// compared with (empty only when a brand was given).

template <class Match, class Status>
struct CompatibilitySearchResult {
  std::string query;
  std::string normalized_query;
  std::int64_t total_matches = 0;
  std::vector<Match> matches;
  Status catalog;
};

using CaseCompatibilitySearchResult = CompatibilitySearchResult<CaseCompatibilityMatch, CaseCatalogStatus>;
using BatteryCompatibilitySearchResult = CompatibilitySearchResult<BatteryCompatibilityMatch, PartCatalogStatus>;
using PartCompatibilitySearchResult = CompatibilitySearchResult<PartCompatibilityMatch, PartCatalogStatus>;
using ScreenProtectorCompatibilitySearchResult =
    CompatibilitySearchResult<ScreenProtectorCompatibilityMatch, ScreenProtectorCatalogStatus>;

template <class Match, class Status>
constexpr auto pos_describe_record(const CompatibilitySearchResult<Match, Status>*) {
  using namespace ::pos::json::fields;
  using R = CompatibilitySearchResult<Match, Status>;
  return ::pos::json::make_record_def<R>("CompatibilitySearchResult", false,
                                         field("query", &R::query, required),
                                         field("normalized_query", &R::normalized_query, required),
                                         field("total_matches", &R::total_matches, required),
                                         field("matches", &R::matches, required),
                                         field("catalog", &R::catalog, required));
}

// ---------------------------------------------------------------- searches
// An absent filter and one that is empty after trimming both mean no filter.
// Refusals: "Invalid parameter name: Enter a model name between 1 and 80
// characters" and "Invalid parameter name: Enter a specific phone model",
// both before the database is touched; a catalogue not installed answers
// "Query returned no rows".

Result<CaseCompatibilitySearchResult> search_case_compatibility(const db::Database& database,
                                                                const std::string& query,
                                                                const std::optional<std::string>& case_type,
                                                                const std::optional<std::string>& brand);
Result<BatteryCompatibilitySearchResult> search_battery_compatibility(const db::Database& database,
                                                                      const std::string& query,
                                                                      const std::optional<std::string>& part_type,
                                                                      const std::optional<std::string>& brand);
Result<PartCompatibilitySearchResult> search_display_compatibility(const db::Database& database,
                                                                   const std::string& query,
                                                                   const std::optional<std::string>& part_type,
                                                                   const std::optional<std::string>& brand);
Result<PartCompatibilitySearchResult> search_charging_compatibility(const db::Database& database,
                                                                    const std::string& query,
                                                                    const std::optional<std::string>& part_type,
                                                                    const std::optional<std::string>& brand);
Result<ScreenProtectorCompatibilitySearchResult> search_screen_protector_compatibility(
    const db::Database& database, const std::string& query, const std::optional<std::string>& line_id,
    const std::optional<std::string>& brand);

}  // namespace pos::catalogs
