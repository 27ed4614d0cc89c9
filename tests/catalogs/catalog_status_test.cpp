// The status commands read what is installed: the meta row, the distinct
// brands and the types or lines, only of the provider "bundled", sorted
// without regard to ASCII case; no installed catalogue is a failure.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "catalog_commands_test_support.hpp"

namespace pos::test {
namespace {

using ::testing::AnyOf;
using ::testing::Eq;

class CatalogStatusCommands : public CatalogCommandsTest {
 protected:
  void SetUp() override {
    CatalogCommandsTest::SetUp();
    sign_in("tech", "technician");
  }
};

TEST_F(CatalogStatusCommands, CaseStatusListsBrandsAndTypesOfTheBundledProviderOnly) {
  exec(R"(
DELETE FROM case_compatibility_groups; DELETE FROM case_catalog_case_types; DELETE FROM case_catalog_meta;
INSERT INTO case_catalog_meta VALUES ('bundled', '2099-01-01', '2099-01-01T00:00:00Z', '2099-01-02T03:04:05Z', 'abc', 7);
INSERT INTO case_catalog_meta VALUES ('former', '2000-01-01', 'x', 'y', 'z', 1);
INSERT INTO case_catalog_case_types VALUES ('bundled', 'a_shell', 'Shell'), ('bundled', 'z_book', 'book'),
  ('bundled', 'm_clear', 'Clear'), ('former', 'a_old', 'Old');
INSERT INTO case_compatibility_groups VALUES
  ('bundled', 'g1', 'a_shell', 'Samsung', 'm', '', 'r', 's', 'u', '2099-01-01', 't'),
  ('bundled', 'g2', 'a_shell', 'Oppo', 'm', '', 'r', 's', 'u', '2099-01-01', 't'),
  ('bundled', 'g3', 'z_book', 'apple', 'm', '', 'r', 's', 'u', '2099-01-01', 't'),
  ('bundled', 'g4', 'm_clear', 'OPPO', 'm', '', 'r', 's', 'u', '2099-01-01', 't'),
  ('bundled', 'g5', 'm_clear', 'Samsung', 'm', '', 'r', 's', 'u', '2099-01-01', 't'),
  ('former', 'g6', 'a_old', 'Alcatel', 'm', '', 'r', 's', 'u', '2000-01-01', 't');
)");
  const std::string head =
      R"({"provider":"bundled","catalog_version":"2099-01-01","built_at":"2099-01-01T00:00:00Z",)"
      R"("installed_at":"2099-01-02T03:04:05Z","bundle_sha256":"abc","group_count":7,)";
  const std::string types =
      R"("case_types":[{"case_type":"z_book","case_type_name":"book"},{"case_type":"m_clear","case_type_name":"Clear"},)"
      R"({"case_type":"a_shell","case_type_name":"Shell"}]})";
  // NOCASE makes the two spellings equal for the order, so either may come first.
  EXPECT_THAT(call_text("case_catalog_status"),
              AnyOf(Eq(head + R"("brands":["apple","OPPO","Oppo","Samsung"],)" + types),
                    Eq(head + R"("brands":["apple","Oppo","OPPO","Samsung"],)" + types)));

  // No groups: no brands, and the count still comes from the meta row.
  exec("DELETE FROM case_compatibility_groups");
  EXPECT_EQ(call_text("case_catalog_status"), head + R"("brands":[],)" + types);

  // Not installed: a failure, never an empty status, even with another provider's rows left.
  exec("DELETE FROM case_catalog_meta WHERE provider = 'bundled'");
  EXPECT_EQ(call_text("case_catalog_status"), "ERR: Query returned no rows");
}

TEST_F(CatalogStatusCommands, ScreenProtectorLinesComeByNameWithAllTheirFields) {
  exec(R"(
DELETE FROM screen_protector_compatibility_groups; DELETE FROM screen_protector_catalog_lines;
DELETE FROM screen_protector_catalog_meta;
INSERT INTO screen_protector_catalog_meta VALUES ('bundled', '2099-01-01', 'b', 'i', 'h', 0);
INSERT INTO screen_protector_catalog_lines VALUES
  ('bundled', 'l1', 'Zeta', '2099-01-01', 'bundled://zeta', 'z1'),
  ('bundled', 'l2', 'alpha', '2099-01-02', 'bundled://alpha', 'a1'),
  ('bundled', 'l3', 'Beta', '2099-01-03', 'bundled://beta', 'b1');
)");
  EXPECT_EQ(call_text("screen_protector_catalog_status"),
            R"({"provider":"bundled","catalog_version":"2099-01-01","built_at":"b","installed_at":"i",)"
            R"("bundle_sha256":"h","group_count":0,"brands":[],"lines":[)"
            R"({"line_id":"l2","line_name":"alpha","source_date":"2099-01-02","source_url":"bundled://alpha","sha256":"a1"},)"
            R"({"line_id":"l3","line_name":"Beta","source_date":"2099-01-03","source_url":"bundled://beta","sha256":"b1"},)"
            R"({"line_id":"l1","line_name":"Zeta","source_date":"2099-01-01","source_url":"bundled://zeta","sha256":"z1"}]})");
}

TEST_F(CatalogStatusCommands, PartCataloguesAnswerTheirPartTypes) {
  for (const char* catalog : {"battery", "display", "charging"}) {
    const std::string prefix = catalog;
    exec("DELETE FROM " + prefix + "_compatibility_groups; DELETE FROM " + prefix + "_catalog_part_types; DELETE FROM " +
         prefix + "_catalog_meta; INSERT INTO " + prefix +
         "_catalog_meta VALUES ('bundled', '2099-01-01', 'b', 'i', 'h', 3); INSERT INTO " + prefix +
         "_catalog_part_types VALUES ('bundled', 'y', 'Flex'), ('bundled', 'x', 'part');");
    EXPECT_EQ(call_text(prefix + "_catalog_status"),
              R"({"provider":"bundled","catalog_version":"2099-01-01","built_at":"b","installed_at":"i",)"
              R"("bundle_sha256":"h","group_count":3,"brands":[],"part_types":[)"
              R"({"part_type":"y","part_type_name":"Flex"},{"part_type":"x","part_type_name":"part"}]})")
        << catalog;
  }
}

}  // namespace
}  // namespace pos::test
