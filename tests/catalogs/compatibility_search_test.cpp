// The searches over small installed packages: ordering, the limit, filters,
// the result's JSON and the failures.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "catalog_fixtures.hpp"
#include "catalogs/catalog_install.hpp"
#include "catalogs/compatibility_search.hpp"
#include "json/json.hpp"

namespace pos::test {
namespace {

using namespace pos::catalogs;

struct CaseGroup {
  std::string id;
  std::string brand;
  std::string models;
  std::string label;
};

std::string case_package_of(const std::vector<CaseGroup>& groups) {
  std::string items;
  for (const CaseGroup& g : groups) {
    if (!items.empty()) items += ",";
    items += fmt::format(
        R"({{"group_id":"{}","case_type":"shell","brand":"{}","models_text":"{}","case_label":"{}",)"
        R"("case_ref":"R","source_name":"Fit list","source_url":"https://fit.example.com","source_date":"2026-01-05",)"
        R"("search_text":"x"}})",
        g.id, g.brand, g.models, g.label);
  }
  return fmt::format(
      R"({{"schema_version":1,"provider":"bundled","catalog_version":"2026-02-01","built_at":"2026-02-01T08:00:00Z",)"
      R"("case_types":[{{"case_type":"shell","case_type_name":"Shell"}}],"groups":[{}]}})",
      items);
}

class CompatibilitySearchTest : public CatalogTest {
 protected:
  void install_cases(const std::vector<CaseGroup>& groups) {
    auto g = guard();
    auto done = install_case_catalog(*g, case_package_of(groups));
    ASSERT_TRUE(done) << done.error().message;
  }
  void install_batteries() {
    auto g = guard();
    const std::string package =
        R"({"schema_version":2,"provider":"bundled","catalog_version":"2026-01-01","built_at":"2026-01-01T00:00:00Z",
"part_types":[{"part_type":"battery","part_type_name":"Replacement battery"},{"part_type":"cell","part_type_name":"Cell"}],
"groups":[{"group_id":"b:1","part_type":"battery","brand":"Samsung","battery_code":"EB-BG530BBE",
"models_text":"GALAXY A50/GALAXY A30","part_label":"EB-BG530BBE","nominal_voltage":3,"cell_count":1,"search_text":"s"},
{"group_id":"b:2","part_type":"battery","brand":"Huawei","battery_code":"HB446486ECW",
"models_text":"P SMART Z","part_label":"HB446486ECW","nominal_capacity_mah":4000,"nominal_voltage":3.85,"cell_count":1,"search_text":"h"},
{"group_id":"b:3","part_type":"cell","brand":"OPPO","battery_code":"BLP-1",
"models_text":"A50","part_label":"BLP-1","cell_count":2,"search_text":"o"}]})";
    auto done = install_battery_catalog(*g, package);
    ASSERT_TRUE(done) << done.error().message;
  }
};

TEST_F(CompatibilitySearchTest, OrdersByRankLabelAndModelsAndKeepsFifty) {
  std::vector<CaseGroup> groups;
  for (int i = 0; i < 60; ++i) {
    // Ranks 0, 1 and 2 in turn; the labels run backwards so the sort must act.
    const char* models = i % 3 == 0 ? "GALAXY A12" : i % 3 == 1 ? "GALAXY A12S" : "GALAXY A1";
    groups.push_back({fmt::format("g{:02}", i), "Samsung", models, fmt::format("Label {:02}", 59 - i)});
  }
  groups.push_back({"other", "Samsung", "GALAXY S20", "Aaa"});
  install_cases(groups);

  auto result = search_case_compatibility(database(), "  Galaxy A12 ", std::nullopt, std::nullopt);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->query, "Galaxy A12");
  EXPECT_EQ(result->normalized_query, "a12");
  EXPECT_EQ(result->total_matches, 60);
  ASSERT_EQ(result->matches.size(), 50u);
  EXPECT_EQ(result->catalog.group_count, 61);
  // Twenty exact matches first, by label; then the model beginnings.
  EXPECT_EQ(result->matches[0].group_id, "g57");
  EXPECT_EQ(result->matches[0].case_label, "Label 02");
  EXPECT_EQ(result->matches[19].group_id, "g00");
  EXPECT_TRUE(result->matches[19].exact_model_match);
  EXPECT_EQ(result->matches[20].group_id, "g58");
  EXPECT_EQ(result->matches[20].matched_model, "GALAXY A12S");
  EXPECT_FALSE(result->matches[20].exact_model_match);
  EXPECT_EQ(result->matches[20].case_type_name, "Shell");
  for (std::size_t i = 1; i < result->matches.size(); ++i) {
    const auto& a = result->matches[i - 1];
    const auto& b = result->matches[i];
    EXPECT_TRUE(a.match_rank < b.match_rank || (a.match_rank == b.match_rank && a.case_label < b.case_label)) << i;
  }
}

TEST_F(CompatibilitySearchTest, EqualRanksSortByBytesOfLabelThenModels) {
  install_cases({{"a", "Samsung", "GALAXY A12 / X", "Nanox Clear case"},
                 {"b", "Samsung", "GALAXY A12", "Clear corner case (5-pack mould)"},
                 {"c", "Samsung", "GALAXY A12", "clear corner case"},
                 {"d", "Samsung", "GALAXY A12 / B", "Nanox Clear case"}});
  auto result = search_case_compatibility(database(), "A12", std::nullopt, std::nullopt);
  ASSERT_TRUE(result) << result.error().message;
  std::string order;
  for (const auto& m : result->matches) order += m.group_id;
  EXPECT_EQ(order, "bdac");

  // A row that cannot be read as text fails the whole search, no partial answer.
  {
    auto g = guard();
    exec(*g, "UPDATE case_compatibility_groups SET case_ref = x'00' WHERE group_id = 'c'");
  }
  auto broken = search_case_compatibility(database(), "A12", std::nullopt, std::nullopt);
  ASSERT_FALSE(broken);
  EXPECT_FALSE(broken.error().message.empty());
}

TEST_F(CompatibilitySearchTest, BatteryResultJsonAndFilters) {
  install_batteries();
  auto by_code = search_battery_compatibility(database(), "HB446486", std::nullopt, std::nullopt);
  ASSERT_TRUE(by_code) << by_code.error().message;
  ASSERT_EQ(by_code->total_matches, 1);
  EXPECT_EQ(json::to_text(by_code->matches[0]),
            R"({"group_id":"b:2","part_type":"battery","part_type_name":"Replacement battery","brand":"Huawei",)"
            R"("battery_code":"HB446486ECW","models_text":"P SMART Z","part_label":"HB446486ECW",)"
            R"("nominal_capacity_mah":4000,"nominal_voltage":3.85,"cell_count":1,"matched_model":null,)"
            R"("exact_model_match":true})");

  // Groups of every brand are scored: the inferred brand only cuts the prefix.
  auto a50 = search_battery_compatibility(database(), "Samsung Galaxy A50", std::nullopt, std::nullopt);
  ASSERT_TRUE(a50) << a50.error().message;
  EXPECT_EQ(a50->normalized_query, "a50");
  ASSERT_EQ(a50->total_matches, 2);
  const std::string text = json::to_text(*a50);
  EXPECT_TRUE(text.starts_with(R"({"query":"Samsung Galaxy A50","normalized_query":"a50","total_matches":2,"matches":[)"))
      << text;
  EXPECT_NE(text.find(R"("nominal_capacity_mah":null,"nominal_voltage":3.0,"cell_count":1,"matched_model":"GALAXY A50")"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("catalog":{"provider":"bundled","catalog_version":"2026-01-01")"), std::string::npos) << text;

  struct Filter {
    std::optional<std::string> type;
    std::optional<std::string> brand;
    std::int64_t total;
  };
  const Filter filters[] = {
      {"cell", std::nullopt, 1}, {" ", "  ", 2},       {std::nullopt, "samsung", 0},
      {"none", std::nullopt, 0}, {std::nullopt, " Samsung ", 1},
  };
  for (const Filter& f : filters) {
    auto found = search_battery_compatibility(database(), "A50", f.type, f.brand);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(found->total_matches, f.total) << f.type.value_or("-") << "/" << f.brand.value_or("-");
    EXPECT_EQ(found->catalog.part_types.size(), 2u);
  }

  // A voltage that is not finite is written as null.
  {
    auto g = guard();
    exec(*g, "UPDATE battery_compatibility_groups SET nominal_voltage = 9e999 WHERE group_id = 'b:3'");
  }
  auto infinite = search_battery_compatibility(database(), "BLP-1", std::nullopt, std::nullopt);
  ASSERT_TRUE(infinite) << infinite.error().message;
  ASSERT_EQ(infinite->total_matches, 1);
  EXPECT_NE(json::to_text(infinite->matches[0]).find(R"("nominal_voltage":null,"cell_count":2)"), std::string::npos);

  // A brand alone asks for all its groups.
  auto all_samsung = search_battery_compatibility(database(), "Samsung", std::nullopt, "Samsung");
  ASSERT_TRUE(all_samsung) << all_samsung.error().message;
  EXPECT_EQ(all_samsung->normalized_query, "");
  ASSERT_EQ(all_samsung->total_matches, 1);
  EXPECT_EQ(all_samsung->matches[0].match_rank, 3);
}

TEST_F(CompatibilitySearchTest, RefusalsComeBeforeTheCatalogueIsRead) {
  // Nothing installed: the refusals still win, a valid query meets the missing catalogue.
  auto blank = search_display_compatibility(database(), " ", std::nullopt, std::nullopt);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message, "Invalid parameter name: Enter a model name between 1 and 80 characters");
  auto vague = search_case_compatibility(database(), "clear case", std::nullopt, std::nullopt);
  ASSERT_FALSE(vague);
  EXPECT_EQ(vague.error().message, "Invalid parameter name: Enter a specific phone model");
  auto protector = search_screen_protector_compatibility(database(), "normale", std::nullopt, std::nullopt);
  ASSERT_FALSE(protector);
  EXPECT_EQ(protector.error().message, "Invalid parameter name: Enter a specific phone model");

  for (auto missing : {search_display_compatibility(database(), "A12", std::nullopt, std::nullopt),
                       search_charging_compatibility(database(), "A12", std::nullopt, std::nullopt)}) {
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "Query returned no rows");
  }
  auto no_cases = search_case_compatibility(database(), "A12", std::nullopt, std::nullopt);
  ASSERT_FALSE(no_cases);
  EXPECT_EQ(no_cases.error().message, "Query returned no rows");
}

TEST_F(CompatibilitySearchTest, ScreenProtectorLinesNameTheMatches) {
  {
    auto g = guard();
    auto done = install_screen_protector_catalog(*g, screen_protector_package());
    ASSERT_TRUE(done) << done.error().message;
  }
  auto result = search_screen_protector_compatibility(database(), "Pixel 7a tempered glass", std::nullopt, std::nullopt);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->normalized_query, "7a");
  ASSERT_EQ(result->total_matches, 1);
  EXPECT_EQ(json::to_text(result->matches[0]),
            R"({"group_id":"super_d:1","line_id":"super_d","line_name":"Super-D","brand":"Google",)"
            R"("models_text":"GG PIXEL 7A","source_date":"2026-01-01","matched_model":null,"exact_model_match":false})");
}

}  // namespace
}  // namespace pos::test
