// v54: per-user permission customisations of the legacy settings text become
// override rows, measured against what each role holds today.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "db/statement.hpp"
#include "v049_database_fixture.hpp"

namespace pos::db {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LegacyPermissionBlob : public test::V49Database {
 protected:
  void SetUp() override {
    V49Database::SetUp();
    auto g = guard();
    exec(*g, "INSERT INTO users (id, name, role) VALUES (7, 'Cashier Kim', 'cashier'), (8, 'Owner Ola', 'admin'),"
             " (9, 'Mystery', 'juggler')");
  }

  void store_blob(const std::string& text) {
    auto g = guard();
    ASSERT_TRUE(conn_execute(*g, "INSERT INTO settings (key, value) VALUES ('role_permissions', ?1)", {text}));
  }

  static std::vector<std::string> overrides(Connection& c) {
    return query_rows(c, "SELECT user_id || ':' || permission || '=' || effective FROM user_permission_overrides "
                          "ORDER BY user_id, permission", {}, read_text).value();
  }
};

TEST_F(LegacyPermissionBlob, WritesWhatDiffersFromTodaysBaselineAndKeepsDenials) {
  // "shipments" is in today's cashier baseline but was not in the older
  // defaults: the owner's denial must stay a denial. "checkout.discount" is
  // beyond the baseline; "sales" equals it. An admin holds everything, so
  // only a denial is a customisation. A role without a baseline holds nothing.
  store_blob(R"({
    "7": {"shipments": false, "checkout.discount": true, "sales": true, "returns": 1, "customers": "true"},
    "8": {"settings": true, "audit_log": false},
    "9": {"sales": true, "checkout": false}
  })");
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 54));
  EXPECT_THAT(overrides(*g), ElementsAre("7:checkout.discount=1", "7:shipments=0", "8:audit_log=0", "9:sales=1"));
  EXPECT_THAT(logs.lines(), Contains("info|v54: migrated 4 permission customization(s) from the legacy blob"));
  // The legacy text stays where it was.
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM settings WHERE key = 'role_permissions'"), 1);
}

TEST_F(LegacyPermissionBlob, ReadsUserKeysStrictlyAndNeverOverwritesAnExistingOverride) {
  {
    auto g = guard();
    exec(*g, "INSERT INTO user_permission_overrides (user_id, permission, effective) VALUES (7, 'expenses', 0)");
  }
  store_blob(R"({
    "+7": {"checkout.discount": true}, "007": {"checkout.discount": true, "expenses": true},
    "abc": {"coupons": true}, "": {"coupons": true}, "+": {"coupons": true}, "+-7": {"coupons": true},
    "99999999999999999999": {"coupons": true}, "42": {"coupons": true}, "7x": {"coupons": true}
  })");
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 54));
  EXPECT_THAT(overrides(*g), ElementsAre("7:checkout.discount=1", "7:expenses=0"));
  // +7 and 007 are both user 7: three inserts ran, two of them ignored.
  EXPECT_THAT(logs.lines(), Contains("info|v54: migrated 3 permission customization(s) from the legacy blob"));
}

TEST_F(LegacyPermissionBlob, UnusableValuesAreLoggedAndNeverStopStartUp) {
  struct Case {
    const char* name;
    const char* insert_sql;  // how the value is stored, or none
    const char* line;
  };
  const Case cases[] = {
      {"no value", nullptr, "info|v54: no legacy permission blob found; nothing to migrate"},
      {"an array", "INSERT INTO settings VALUES ('role_permissions', '[1,2]')",
       "warning|v54: legacy permission blob is not an object; skipping migration"},
      {"a number", "INSERT INTO settings VALUES ('role_permissions', '12')",
       "warning|v54: legacy permission blob is not an object; skipping migration"},
      {"a blob", "INSERT INTO settings VALUES ('role_permissions', x'7B7D')",
       "warning|v54: legacy permission blob is not text; skipping migration"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = guard();
    exec(*g, "DELETE FROM settings WHERE key = 'role_permissions'; DELETE FROM schema_migrations;"
             "UPDATE settings SET value = '53' WHERE key = 'db_schema_version'");
    if (c.insert_sql) exec(*g, c.insert_sql);
    test::LogCapture logs;
    ASSERT_TRUE(run_migrations(*g, plan(), {.stop_at = 54}));
    EXPECT_THAT(logs.lines(), Contains(c.line));
    EXPECT_EQ(stored_version(*g), "54");
    EXPECT_THAT(overrides(*g), IsEmpty());
  }
}

TEST_F(LegacyPermissionBlob, TextThatIsNotJsonIsSkippedWithTheParsersMessage) {
  store_blob("{\"7\": ");
  test::LogCapture logs;
  auto g = guard();
  ASSERT_TRUE(migrate_to(*g, 54));
  auto lines = logs.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines, Contains(::testing::MatchesRegex(
                         "warning\\|v54: legacy permission blob is not valid JSON \\(.+ at line 1 column [0-9]+\\); "
                         "skipping migration")));
  EXPECT_THAT(overrides(*g), IsEmpty());
}

}  // namespace
}  // namespace pos::db
