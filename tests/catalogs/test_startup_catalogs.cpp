// The catalogue step at the end of start-up: the five built-in packages are
// installed once, a later start writes nothing, rows of the former
// screen-protector provider go, and an imported catalogue newer than the
// built-in one neither stops start-up nor is replaced.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog_fixtures.hpp"
#include "catalogs/builtin_bundles.hpp"
#include "catalogs/catalog_install.hpp"
#include "catalogs/catalog_tables.hpp"
#include "catalogs/compatibility_catalogs.hpp"
#include "base/crypto_text.hpp"
#include "base/time_text.hpp"
#include "json/json.hpp"

namespace pos::catalogs {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

struct Builtin {
  std::string name;  // table prefix
  std::string_view package;
  std::string list_key;
  std::string list_table;
};

std::vector<Builtin> builtins() {
  return {
      {"case", builtin_case_catalog_bundle(), "case_types", "case_catalog_case_types"},
      {"battery", builtin_battery_catalog_bundle(), "part_types", "battery_catalog_part_types"},
      {"display", builtin_display_catalog_bundle(), "part_types", "display_catalog_part_types"},
      {"charging", builtin_charging_catalog_bundle(), "part_types", "charging_catalog_part_types"},
      {"screen_protector", builtin_screen_protector_catalog_bundle(), "sources", "screen_protector_catalog_lines"},
  };
}

class StartupCatalogs : public test::DbTest {
 protected:
  void start() {
    auto g = guard();
    auto done = install_compatibility_catalogs(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
};

TEST_F(StartupCatalogs, AFreshDatabaseGetsAllFiveBuiltInCatalogues) {
  start();
  for (const Builtin& b : builtins()) {
    SCOPED_TRACE(b.name);
    // The packages are kept as CR LF text ending in one line end.
    EXPECT_TRUE(b.package.ends_with("}\r\n"));
    EXPECT_EQ(b.package.find("\n"), b.package.find("\r\n") + 1);

    auto parsed = json::parse_json_value_text(b.package);
    ASSERT_TRUE(parsed) << parsed.error().message;
    const auto groups = static_cast<std::int64_t>(parsed->get("groups")->as_array().size());
    const auto entries = static_cast<std::int64_t>(parsed->get(b.list_key)->as_array().size());
    EXPECT_GE(groups, 20);

    const std::string meta = " FROM " + b.name + "_catalog_meta WHERE provider='bundled'";
    EXPECT_EQ(text("SELECT catalog_version" + meta), *parsed->get("catalog_version")->get_string());
    EXPECT_EQ(text("SELECT built_at" + meta), *parsed->get("built_at")->get_string());
    EXPECT_EQ(text("SELECT bundle_sha256" + meta), sha256_hex(b.package));
    EXPECT_EQ(count("SELECT group_count" + meta), groups);
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + b.name + "_compatibility_groups WHERE provider='bundled'"), groups);
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + b.list_table + " WHERE provider='bundled'"), entries);
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + b.name + "_catalog_meta"), 1);
  }
}

TEST_F(StartupCatalogs, ALaterStartChangesNothing) {
  start();
  const std::string installed_at = text("SELECT installed_at FROM case_catalog_meta");
  const std::int64_t changes = count("SELECT total_changes()");
  start();
  EXPECT_EQ(count("SELECT total_changes()"), changes);
  EXPECT_EQ(text("SELECT installed_at FROM case_catalog_meta"), installed_at);
}

TEST_F(StartupCatalogs, RowsOfTheFormerScreenProtectorProviderAreRemoved) {
  start();
  {
    auto g = guard();
    for (const char* provider : {"Mietubl", "mietubl", "MIETUBL"}) {
      exec(*g, fmt::format(R"(
        INSERT INTO screen_protector_catalog_meta VALUES ('{0}', '2025-01-01', 'b', 'i', 'h', 1);
        INSERT INTO screen_protector_catalog_lines VALUES ('{0}', 'old', 'Old', '2025-01-01', 'bundled://old', 'h');
        INSERT INTO screen_protector_compatibility_groups VALUES ('{0}', 'old:1', 'old', 'B', 'M', 's', '2025-01-01');
      )", provider));
    }
  }
  start();
  for (const char* table : {"screen_protector_catalog_meta", "screen_protector_catalog_lines",
                            "screen_protector_compatibility_groups"}) {
    EXPECT_EQ(count(fmt::format("SELECT COUNT(*) FROM {} WHERE provider IN ('Mietubl', 'mietubl')", table)), 0)
        << table;
    // Only those two keys are former providers.
    EXPECT_EQ(count(fmt::format("SELECT COUNT(*) FROM {} WHERE provider = 'MIETUBL'", table)), 1) << table;
  }
}

TEST_F(StartupCatalogs, AnImportedCatalogueNewerThanTheBuiltInOneIsKept) {
  const std::string imported = test::case_package("2099-01-01", {"shell:imported"});
  {
    auto g = guard();
    ASSERT_TRUE(ensure_case_catalog_schema(*g));
    ASSERT_TRUE(install_case_catalog(*g, imported));
  }
  test::LogCapture log;
  start();
  EXPECT_EQ(text("SELECT catalog_version FROM case_catalog_meta"), "2099-01-01");
  EXPECT_EQ(text("SELECT group_id FROM case_compatibility_groups"), "shell:imported");
  EXPECT_THAT(log.lines(), Contains(HasSubstr("is older than installed catalog 2099-01-01")));
  // The catalogues after it were still installed.
  EXPECT_EQ(count("SELECT COUNT(*) FROM battery_catalog_meta"), 1);
}

TEST_F(StartupCatalogs, ADatabaseFailureStopsTheStep) {
  {
    auto g = guard();
    exec(*g, "CREATE TABLE display_compatibility_groups (provider TEXT, group_id TEXT, source_name TEXT)");
    exec(*g, "CREATE VIEW display_catalog_meta AS SELECT 1");
  }
  auto g = guard();
  auto failed = install_compatibility_catalogs(*g);
  ASSERT_FALSE(failed);
  EXPECT_THAT(failed.error().message, HasSubstr("display_catalog_meta"));
  // What ran before it stays installed.
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM screen_protector_catalog_meta"), 1);
}

}  // namespace
}  // namespace pos::catalogs
