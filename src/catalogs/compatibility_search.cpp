#include "catalogs/compatibility_search.hpp"

#include <algorithm>
#include <tuple>

#include "catalogs/bundle_rules.hpp"
#include "catalogs/catalog_status.hpp"
#include "catalogs/compatibility_search_key.hpp"
#include "catalogs/model_match.hpp"
#include "db/statement.hpp"

namespace pos::catalogs {
namespace {

constexpr std::size_t kMatchLimit = 50;

struct CaseSearch {
  using Match = CaseCompatibilityMatch;
  using Status = CaseCatalogStatus;
  static constexpr auto catalog = CompatibilityCatalog::Case;
  static constexpr std::string_view sql =
      "SELECT group_id, case_type, brand, models_text, case_label, case_ref, source_name, source_url, source_date "
      "FROM case_compatibility_groups WHERE provider=?1 AND (?2 IS NULL OR case_type=?2) AND (?3 IS NULL OR brand=?3)";
  static Result<Status> read_status(db::Connection& c) { return read_case_catalog_status(c); }
  static void fill_type_names(const Status& status, std::unordered_map<std::string, std::string>& names) {
    for (const auto& entry : status.case_types) names[entry.case_type] = entry.case_type_name;
  }
  static Result<Match> read_row(const db::Row& row) {
    Match m;
    m.group_id = TRY(row.get_text(0));
    m.case_type = TRY(row.get_text(1));
    m.brand = TRY(row.get_text(2));
    m.models_text = TRY(row.get_text(3));
    m.case_label = TRY(row.get_text(4));
    m.case_ref = TRY(row.get_text(5));
    m.source_name = TRY(row.get_text(6));
    m.source_url = TRY(row.get_text(7));
    m.source_date = TRY(row.get_text(8));
    return m;
  }
  static std::optional<Match> score(const CompatibilitySearchInputs& in, Match m) {
    return score_case_group(in, std::move(m));
  }
  static const std::string& label(const Match& m) { return m.case_label; }
};

struct BatterySearch {
  using Match = BatteryCompatibilityMatch;
  using Status = PartCatalogStatus;
  static constexpr auto catalog = CompatibilityCatalog::Battery;
  static constexpr std::string_view sql =
      "SELECT group_id, part_type, brand, battery_code, models_text, part_label, nominal_capacity_mah, "
      "nominal_voltage, cell_count FROM battery_compatibility_groups "
      "WHERE provider=?1 AND (?2 IS NULL OR part_type=?2) AND (?3 IS NULL OR brand=?3)";
  static Result<Status> read_status(db::Connection& c) { return read_battery_catalog_status(c); }
  static void fill_type_names(const Status& status, std::unordered_map<std::string, std::string>& names) {
    for (const auto& entry : status.part_types) names[entry.part_type] = entry.part_type_name;
  }
  static Result<Match> read_row(const db::Row& row) {
    Match m;
    m.group_id = TRY(row.get_text(0));
    m.part_type = TRY(row.get_text(1));
    m.brand = TRY(row.get_text(2));
    m.battery_code = TRY(row.get_text(3));
    m.models_text = TRY(row.get_text(4));
    m.part_label = TRY(row.get_text(5));
    m.nominal_capacity_mah = TRY(row.get_optional_int64(6));
    m.nominal_voltage = TRY(row.get_optional_double(7));
    m.cell_count = TRY(row.get_int64(8));
    return m;
  }
  static std::optional<Match> score(const CompatibilitySearchInputs& in, Match m) {
    return score_battery_group(in, std::move(m));
  }
  static const std::string& label(const Match& m) { return m.part_label; }
};

// Display and charging: the same columns on their own tables.
template <CompatibilityCatalog Catalog>
struct PartSearch {
  using Match = PartCompatibilityMatch;
  using Status = PartCatalogStatus;
  static constexpr auto catalog = Catalog;
  static constexpr std::string_view sql =
      Catalog == CompatibilityCatalog::Display
          ? "SELECT group_id, part_type, brand, models_text, part_label FROM display_compatibility_groups "
            "WHERE provider=?1 AND (?2 IS NULL OR part_type=?2) AND (?3 IS NULL OR brand=?3)"
          : "SELECT group_id, part_type, brand, models_text, part_label FROM charging_compatibility_groups "
            "WHERE provider=?1 AND (?2 IS NULL OR part_type=?2) AND (?3 IS NULL OR brand=?3)";
  static Result<Status> read_status(db::Connection& c) {
    return Catalog == CompatibilityCatalog::Display ? read_display_catalog_status(c)
                                                    : read_charging_catalog_status(c);
  }
  static void fill_type_names(const Status& status, std::unordered_map<std::string, std::string>& names) {
    for (const auto& entry : status.part_types) names[entry.part_type] = entry.part_type_name;
  }
  static Result<Match> read_row(const db::Row& row) {
    Match m;
    m.group_id = TRY(row.get_text(0));
    m.part_type = TRY(row.get_text(1));
    m.brand = TRY(row.get_text(2));
    m.models_text = TRY(row.get_text(3));
    m.part_label = TRY(row.get_text(4));
    return m;
  }
  static std::optional<Match> score(const CompatibilitySearchInputs& in, Match m) {
    return Catalog == CompatibilityCatalog::Display ? score_display_group(in, std::move(m))
                                                    : score_charging_group(in, std::move(m));
  }
  static const std::string& label(const Match& m) { return m.part_label; }
};

struct ScreenProtectorSearch {
  using Match = ScreenProtectorCompatibilityMatch;
  using Status = ScreenProtectorCatalogStatus;
  static constexpr auto catalog = CompatibilityCatalog::ScreenProtector;
  static constexpr std::string_view sql =
      "SELECT group_id, line_id, brand, models_text, source_date FROM screen_protector_compatibility_groups "
      "WHERE provider=?1 AND (?2 IS NULL OR line_id=?2) AND (?3 IS NULL OR brand=?3)";
  static Result<Status> read_status(db::Connection& c) { return read_screen_protector_catalog_status(c); }
  static void fill_type_names(const Status& status, std::unordered_map<std::string, std::string>& names) {
    for (const auto& entry : status.lines) names[entry.line_id] = entry.line_name;
  }
  static Result<Match> read_row(const db::Row& row) {
    Match m;
    m.group_id = TRY(row.get_text(0));
    m.line_id = TRY(row.get_text(1));
    m.brand = TRY(row.get_text(2));
    m.models_text = TRY(row.get_text(3));
    m.source_date = TRY(row.get_text(4));
    return m;
  }
  static std::optional<Match> score(const CompatibilitySearchInputs& in, Match m) {
    return score_screen_protector_group(in, std::move(m));
  }
  static const std::string& label(const Match& m) { return m.line_name; }
};

db::Param filter_param(const std::optional<std::string>& filter) {
  return filter ? db::Param(std::string_view(*filter)) : db::Param(nullptr);
}

template <class Search>
Result<CompatibilitySearchResult<typename Search::Match, typename Search::Status>> run_search(
    const db::Database& database, const std::string& query, const std::optional<std::string>& type_filter,
    const std::optional<std::string>& brand_filter) {
  using Match = typename Search::Match;
  const std::optional<std::string> type = trimmed_filter(type_filter);
  const std::optional<std::string> brand = trimmed_filter(brand_filter);
  SearchKey key = TRY(compatibility_search_key(query, brand, Search::catalog));

  CompatibilitySearchInputs inputs;
  inputs.search_key = std::move(key.search_key);
  if (Search::catalog == CompatibilityCatalog::Battery) inputs.search_code_key = code_key(inputs.search_key);

  // The status and the groups are read under one hold of the connection, so
  // both come from the same installed catalogue.
  auto guard = TRY(database.conn());
  db::Connection& connection = *guard;
  CompatibilitySearchResult<Match, typename Search::Status> result;
  result.catalog = TRY(Search::read_status(connection));
  Search::fill_type_names(result.catalog, inputs.type_names);

  const db::Param params[] = {db::Param(kBundledProvider), filter_param(type), filter_param(brand)};
  std::vector<Match> rows;
  TRY(db::for_each_row(connection, Search::sql, params, [&](const db::Row& row) -> Result<void> {
    rows.push_back(TRY(Search::read_row(row)));
    return {};
  }));

  std::vector<Match> matches;
  for (Match& row : rows) {
    if (auto match = Search::score(inputs, std::move(row))) matches.push_back(std::move(*match));
  }
  std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
    return std::tie(a.match_rank, Search::label(a), a.models_text) <
           std::tie(b.match_rank, Search::label(b), b.models_text);
  });
  result.total_matches = static_cast<std::int64_t>(matches.size());
  if (matches.size() > kMatchLimit) matches.resize(kMatchLimit);

  result.query = std::move(key.query);
  result.normalized_query = std::move(inputs.search_key);
  result.matches = std::move(matches);
  return result;
}

}  // namespace

Result<CaseCompatibilitySearchResult> search_case_compatibility(const db::Database& database,
                                                                const std::string& query,
                                                                const std::optional<std::string>& case_type,
                                                                const std::optional<std::string>& brand) {
  return run_search<CaseSearch>(database, query, case_type, brand);
}

Result<BatteryCompatibilitySearchResult> search_battery_compatibility(const db::Database& database,
                                                                      const std::string& query,
                                                                      const std::optional<std::string>& part_type,
                                                                      const std::optional<std::string>& brand) {
  return run_search<BatterySearch>(database, query, part_type, brand);
}

Result<PartCompatibilitySearchResult> search_display_compatibility(const db::Database& database,
                                                                   const std::string& query,
                                                                   const std::optional<std::string>& part_type,
                                                                   const std::optional<std::string>& brand) {
  return run_search<PartSearch<CompatibilityCatalog::Display>>(database, query, part_type, brand);
}

Result<PartCompatibilitySearchResult> search_charging_compatibility(const db::Database& database,
                                                                    const std::string& query,
                                                                    const std::optional<std::string>& part_type,
                                                                    const std::optional<std::string>& brand) {
  return run_search<PartSearch<CompatibilityCatalog::Charging>>(database, query, part_type, brand);
}

Result<ScreenProtectorCompatibilitySearchResult> search_screen_protector_compatibility(
    const db::Database& database, const std::string& query, const std::optional<std::string>& line_id,
    const std::optional<std::string>& brand) {
  return run_search<ScreenProtectorSearch>(database, query, line_id, brand);
}

}  // namespace pos::catalogs
