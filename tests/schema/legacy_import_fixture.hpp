// A database with the settings table and the tables the legacy imports
// write, and a plan holding nothing but the imports, so a test runs exactly
// what a start runs at the version-2 step (or, at version 2 and above, the
// retry of an import that did not finish).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/migration_runner.hpp"
#include "schema/migrations/migration_list.hpp"
#include "schema/base_schema.hpp"
#include "db/settings.hpp"
#include "db/db_test_support.hpp"
#include "schema/row_dump.hpp"

namespace pos::db {

class LegacyImports : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, test::kSettingsTableSql);
    auto created = create_customer_staff_and_document_tables(*g);
    ASSERT_TRUE(created) << created.error().message;
    append_legacy_imports(plan_.legacy_imports);
  }

  static void put(Connection& c, const char* key, const std::string& value) {
    ASSERT_TRUE(write_setting_on(c, key, value));
  }

  // One start of the runner with nothing but the imports.
  void start(Connection& c) {
    auto ran = run_migrations(c, plan_);
    ASSERT_TRUE(ran) << ran.error().message;
  }

  static std::vector<std::string> legacy_keys_left(Connection& c) {
    return test::dump_rows(c, "SELECT key FROM settings WHERE key NOT IN ('db_schema_version') ORDER BY key");
  }

  static std::vector<std::string> quarantine(Connection& c) {
    return test::dump_rows(c, "SELECT source_key, element_index, value, reason FROM legacy_import_quarantine ORDER BY id");
  }

  MigrationPlan plan_;
};

}  // namespace pos::db
