// The catalogue tables: older layouts are rebuilt, current ones kept, and the
// meta row owns its types or lines and groups.
#include <string>

#include <gtest/gtest.h>

#include "catalogs/catalog_tables.hpp"
#include "db/db_test_support.hpp"
#include "db/schema_probe.hpp"

namespace pos::catalogs {
namespace {

struct OlderLayout {
  const char* catalog;
  Result<void> (*ensure)(db::Connection&);
  std::string prefix;      // display, charging, battery
  const char* new_column;  // a column the current groups table has
};

class CatalogTables : public test::DbTest {
 protected:
  // Tables as an older release left them: groups keyed by source_name (or
  // lacking today's columns), and a meta row that would make the install skip.
  static void create_older_layout(db::Connection& c, const std::string& x, bool with_source_name);
};

void CatalogTables::create_older_layout(db::Connection& c, const std::string& x, bool with_source_name) {
  exec(c, "CREATE TABLE " + x + "_catalog_meta (provider TEXT PRIMARY KEY, catalog_version TEXT)");
  exec(c, "CREATE TABLE " + x + "_catalog_part_types (provider TEXT, part_type TEXT)");
  exec(c, "CREATE TABLE " + x + "_compatibility_groups (provider TEXT, group_id TEXT, brand TEXT" +
                            (with_source_name ? ", source_name TEXT" : "") + ")");
  exec(c, "INSERT INTO " + x + "_catalog_meta VALUES ('bundled', '2025-01-01')");
  exec(c, "INSERT INTO " + x + "_compatibility_groups (provider, group_id, brand) VALUES ('bundled', 'g', 'B')");
}

TEST_F(CatalogTables, OlderLayoutsAreDroppedAndCreatedAnew) {
  const OlderLayout layouts[] = {
      {"display", ensure_display_catalog_schema, "display", "part_label"},
      {"charging", ensure_charging_catalog_schema, "charging", "part_label"},
      {"battery", ensure_battery_catalog_schema, "battery", "battery_code"},
  };
  for (const OlderLayout& layout : layouts) {
    for (bool with_source_name : {true, false}) {
      auto g = guard();
      create_older_layout(*g, layout.prefix, with_source_name);
      auto ensured = layout.ensure(*g);
      ASSERT_TRUE(ensured) << layout.catalog << ": " << ensured.error().message;

      const std::string groups = layout.prefix + "_compatibility_groups";
      EXPECT_FALSE(*db::column_exists(*g, groups, "source_name")) << layout.catalog;
      EXPECT_TRUE(*db::column_exists(*g, groups, layout.new_column)) << layout.catalog;
      EXPECT_TRUE(*db::column_exists(*g, layout.prefix + "_catalog_meta", "bundle_sha256")) << layout.catalog;
      EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM " + groups), 0) << layout.catalog;
      EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM " + layout.prefix + "_catalog_meta"), 0) << layout.catalog;
      EXPECT_TRUE(*db::index_exists(*g, "idx_" + layout.prefix + "_groups_brand")) << layout.catalog;

      // A second run keeps the current tables and their rows.
      exec(*g, "INSERT INTO " + layout.prefix +
                   "_catalog_meta VALUES ('bundled', '2026-01-01', 'b', 'i', 'h', 0)");
      ASSERT_TRUE(layout.ensure(*g));
      EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM " + layout.prefix + "_catalog_meta"), 1) << layout.catalog;
      exec(*g, "DROP TABLE " + groups + "; DROP TABLE " + layout.prefix + "_catalog_part_types; DROP TABLE " +
                   layout.prefix + "_catalog_meta;");
    }
  }
}

TEST_F(CatalogTables, ACurrentBatteryTableWithALeftoverSourceNameIsKept) {
  auto g = guard();
  ASSERT_TRUE(ensure_battery_catalog_schema(*g));
  exec(*g, "ALTER TABLE battery_compatibility_groups ADD COLUMN source_name TEXT");
  exec(*g, "INSERT INTO battery_catalog_meta VALUES ('bundled', '2026-01-01', 'b', 'i', 'h', 1)");

  ASSERT_TRUE(ensure_battery_catalog_schema(*g));
  EXPECT_TRUE(*db::column_exists(*g, "battery_compatibility_groups", "source_name"));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM battery_catalog_meta"), 1);
}

TEST_F(CatalogTables, AMetaRowOwnsItsTypesAndGroups) {
  auto g = guard();
  ASSERT_TRUE(ensure_case_catalog_schema(*g));
  ASSERT_TRUE(ensure_case_catalog_schema(*g));
  exec(*g, R"(
    INSERT INTO case_catalog_meta VALUES ('bundled', '2026-01-01', 'b', 'i', 'h', 1), ('other', 'v', 'b', 'i', 'h', 1);
    INSERT INTO case_catalog_case_types VALUES ('bundled', 'shell', 'Shell'), ('other', 'shell', 'Shell');
    INSERT INTO case_compatibility_groups VALUES
      ('bundled', 'g1', 'shell', 'B', 'M', '', 'r', 's', 'u', '2026-01-01', 'x'),
      ('other', 'g1', 'shell', 'B', 'M', '', 'r', 's', 'u', '2026-01-01', 'x');
    DELETE FROM case_catalog_meta WHERE provider = 'bundled';
  )");
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM case_catalog_case_types WHERE provider='bundled'"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM case_compatibility_groups WHERE provider='bundled'"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM case_compatibility_groups WHERE provider='other'"), 1);

  auto negative = db::conn_execute_no_params(
      *g, "INSERT INTO case_catalog_meta VALUES ('bundled', '2026-01-01', 'b', 'i', 'h', -1)");
  ASSERT_FALSE(negative);
  EXPECT_EQ(negative.error().message, "CHECK constraint failed: group_count >= 0");

  auto orphan = db::conn_execute_no_params(
      *g, "INSERT INTO case_compatibility_groups VALUES ('other', 'g2', 'wallet', 'B', 'M', '', 'r', 's', 'u', 'd', 'x')");
  ASSERT_FALSE(orphan);
  EXPECT_EQ(orphan.error().message, "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace pos::catalogs
