#include "catalog_fixtures.hpp"

#include <fmt/format.h>

#include "catalogs/catalog_tables.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"

namespace pos::test {

std::string case_package(std::string_view version, std::initializer_list<std::string_view> group_ids) {
  std::string groups;
  for (std::string_view id : group_ids) {
    if (!groups.empty()) groups += ",";
    groups += fmt::format(
        R"({{"group_id":"{}","case_type":"shell","brand":"Samsung","models_text":"SAM A12/SAM M12","case_label":"",)"
        R"("case_ref":"Ref {}","source_name":"Fit list","source_url":"https://fit.example.com","source_date":"2026-01-05",)"
        R"("search_text":"samsungsama12samm12"}})",
        id, id);
  }
  return fmt::format(
      R"({{"schema_version":1,"provider":"bundled","catalog_version":"{}","built_at":"{}T08:00:00Z","group_count":99,)"
      R"("case_types":[{{"case_type":"clear","case_type_name":"Clear"}},{{"case_type":"shell","case_type_name":"Shell"}}],)"
      R"("groups":[{}]}})"
      "\r\n",
      version, version, groups);
}

std::string battery_package() {
  return R"({"schema_version":2,"provider":"bundled","catalog_version":"2026-01-01","built_at":"2026-01-01T00:00:00Z",
"part_types":[{"part_type":"battery","part_type_name":"Replacement battery"}],
"groups":[{"group_id":"battery:1","part_type":"battery","brand":"Samsung","battery_code":"EB-BA505ABU",
"models_text":"SAM A50/SAM A30","part_label":"EB-BA505ABU","nominal_voltage":4,"cell_count":1,"search_text":"samsung"}]}
)";
}

std::string screen_protector_package() {
  return R"({"schema_version":1,"provider":"bundled","catalog_version":"2026-01-01","built_at":"2026-01-01T00:00:00Z",
"sources":[{"line_id":"super_d","line_name":"Super-D","source_date":"2026-01-01","source_url":"bundled://super_d/2026-01-01",
"sha256":"0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef"}],
"groups":[{"line_id":"super_d","brand":"Google","models_text":"GG PIXEL 7A","source_date":"2026-01-01",
"group_id":"super_d:1","search_text":"googleggpixel7a"}],"merge_pass":{"applied_at":"x","models_merged":3}}
)";
}

std::string edited(std::string_view package, const std::function<void(json::Value&)>& edit) {
  auto value = json::parse_json_value_text(package);
  EXPECT_TRUE(value) << value.error().message;
  edit(*value);
  return json::json_value_to_text(*value);
}

json::Value& first_group(json::Value& package) { return package.as_object().find("groups")->as_array().front(); }

void CatalogTest::SetUp() {
  DbTest::SetUp();
  auto g = guard();
  for (auto ensure : {catalogs::ensure_case_catalog_schema, catalogs::ensure_battery_catalog_schema,
                      catalogs::ensure_display_catalog_schema, catalogs::ensure_charging_catalog_schema,
                      catalogs::ensure_screen_protector_catalog_schema}) {
    auto done = ensure(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
}

std::string CatalogTest::case_catalog_rows() {
  auto g = guard();
  std::string rows;
  for (const char* sql : {
           "SELECT provider || catalog_version || built_at || installed_at || bundle_sha256 || group_count "
           "FROM case_catalog_meta ORDER BY provider",
           "SELECT provider || case_type || case_type_name FROM case_catalog_case_types ORDER BY 1",
           "SELECT provider || group_id || case_type || brand || models_text || case_ref FROM case_compatibility_groups "
           "ORDER BY 1"}) {
    auto lines = db::query_rows(*g, sql, {}, db::read_text);
    EXPECT_TRUE(lines) << lines.error().message;
    for (const auto& line : lines.value_or(std::vector<std::string>{})) rows += line + "\n";
    rows += "--\n";
  }
  return rows;
}

}  // namespace pos::test
