// The content rules a package must meet beyond its JSON types: each broken
// rule is refused with its own text, before anything is written.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "catalog_fixtures.hpp"
#include "catalogs/catalog_install.hpp"

namespace pos::catalogs {
namespace {

using json::Value;
using test::edited;
using test::first_group;

void set(Value& object, const char* key, Value value) { object.as_object().set(key, std::move(value)); }

Value& first_entry(Value& package, const char* list) { return package.as_object().find(list)->as_array().front(); }

struct RuleCase {
  const char* name;
  std::function<void(Value&)> edit;
  const char* message;
};

class CatalogRules : public test::CatalogTest {};

template <class Status>
std::string refusal(const Result<Status>& installed) {
  return installed ? "<installed>" : installed.error().message;
}

TEST_F(CatalogRules, CasePackagesBreakingARuleAreRefused) {
  const std::string valid = test::case_package("2026-01-10", {"shell:a", "shell:b"});
  const RuleCase cases[] = {
      {"schema", [](Value& p) { set(p, "schema_version", Value(-1)); }, "Invalid parameter name: Unsupported case catalog schema -1"},
      {"provider case", [](Value& p) { set(p, "provider", Value("Bundled")); }, "Invalid parameter name: Catalog provider is not supported"},
      {"former provider", [](Value& p) { set(p, "provider", Value("mietubl")); }, "Invalid parameter name: Catalog provider is not supported"},
      {"version shape", [](Value& p) { set(p, "catalog_version", Value("2026-1-010")); },
       "Invalid parameter name: Catalog version or build timestamp is invalid"},
      {"blank build time", [](Value& p) { set(p, "built_at", Value("\t\u3000")); },
       "Invalid parameter name: Catalog version or build timestamp is invalid"},
      {"no groups", [](Value& p) { set(p, "groups", Value(json::Array{})); },
       "Invalid parameter name: Catalog must contain case types and compatibility groups"},
      {"blank type name", [](Value& p) { set(first_entry(p, "case_types"), "case_type_name", Value(" ")); },
       "Invalid parameter name: Invalid case type metadata for clear"},
      {"repeated type",
       [](Value& p) { set(p.as_object().find("case_types")->as_array()[1], "case_type", Value("clear")); },
       "Invalid parameter name: Duplicate case type clear"},
      {"undeclared type", [](Value& p) { set(first_group(p), "case_type", Value("wallet")); },
       "Invalid parameter name: Invalid compatibility group shell:a"},
      {"blank brand (U+3000)", [](Value& p) { set(first_group(p), "brand", Value("\u3000")); },
       "Invalid parameter name: Invalid compatibility group shell:a"},
      {"source date shape", [](Value& p) { set(first_group(p), "source_date", Value("20260105")); },
       "Invalid parameter name: Invalid compatibility group shell:a"},
      {"models over 4000 bytes", [](Value& p) { set(first_group(p), "models_text", Value(std::string(4001, 'A'))); },
       "Invalid parameter name: Invalid compatibility group shell:a"},
      {"repeated group", [](Value& p) { set(p.as_object().find("groups")->as_array()[1], "group_id", Value("shell:a")); },
       "Invalid parameter name: Duplicate compatibility group shell:a"},
  };
  for (const RuleCase& c : cases) {
    auto g = guard();
    auto refused = install_case_catalog(*g, edited(valid, c.edit));
    ASSERT_FALSE(refused) << c.name;
    EXPECT_EQ(refused.error().message, c.message) << c.name;
    EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM case_catalog_meta"), 0) << c.name;
  }

  // What the rules allow: an empty case_label, a month 13, models of exactly 4000 bytes.
  auto g = guard();
  auto installed = install_case_catalog(*g, edited(valid, [](Value& p) {
                                          set(p, "catalog_version", Value("2026-13-45"));
                                          set(first_group(p), "models_text", Value(std::string(4000, 'A')));
                                        }));
  EXPECT_TRUE(installed) << installed.error().message;
}

TEST_F(CatalogRules, BatteryAndScreenProtectorRules) {
  const std::string battery = test::battery_package();
  const std::string screen = test::screen_protector_package();
  struct Case {
    const char* name;
    const std::string* package;
    std::function<void(Value&)> edit;
    const char* message;
  };
  const Case cases[] = {
      {"battery schema", &battery, [](Value& p) { set(p, "schema_version", Value(1)); },
       "Invalid parameter name: Unsupported Battery catalog schema 1"},
      {"three cells", &battery, [](Value& p) { set(first_group(p), "cell_count", Value(3)); },
       "Invalid parameter name: Invalid compatibility group battery:1"},
      {"blank code", &battery, [](Value& p) { set(first_group(p), "battery_code", Value("")); },
       "Invalid parameter name: Invalid compatibility group battery:1"},
      {"no part types", &battery, [](Value& p) { set(p, "part_types", Value(json::Array{})); },
       "Invalid parameter name: Catalog must contain part types and compatibility groups"},
      {"short digest", &screen, [](Value& p) { set(first_entry(p, "sources"), "sha256", Value(std::string(63, 'a'))); },
       "Invalid parameter name: Invalid catalog source metadata for super_d"},
      {"digest not hex", &screen,
       [](Value& p) { set(first_entry(p, "sources"), "sha256", Value(std::string(63, 'a') + "g")); },
       "Invalid parameter name: Invalid catalog source metadata for super_d"},
      {"web address", &screen,
       [](Value& p) { set(first_entry(p, "sources"), "source_url", Value("https://example.com/super_d")); },
       "Invalid parameter name: Invalid catalog source metadata for super_d"},
      {"screen schema", &screen, [](Value& p) { set(p, "schema_version", Value(2)); },
       "Invalid parameter name: Unsupported screen protector catalog schema 2"},
  };
  for (const Case& c : cases) {
    auto g = guard();
    const std::string package = edited(*c.package, c.edit);
    const std::string message = c.package == &battery ? refusal(install_battery_catalog(*g, package))
                                                       : refusal(install_screen_protector_catalog(*g, package));
    EXPECT_EQ(message, c.message) << c.name;
  }

  // Two cells are fine.
  auto g = guard();
  auto dual = install_battery_catalog(*g, edited(battery, [](Value& p) { set(first_group(p), "cell_count", Value(2)); }));
  EXPECT_TRUE(dual) << dual.error().message;
}

}  // namespace
}  // namespace pos::catalogs
