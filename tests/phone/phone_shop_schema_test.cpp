// The phone-shop tables and the one-time import of their settings-held records.
#include <gtest/gtest.h>

#include "db/db_test_support.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "phone/phone_shop_schema.hpp"

namespace pos::phone {
namespace {

class PhoneShopSchema : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, test::kSettingsTableSql);
  }
  void migrate() {
    auto g = guard();
    auto done = migrate_phone_shop_records(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
};

TEST_F(PhoneShopSchema, FreshDatabaseGetsTablesAndCompleteStateAndRerunChangesNothing) {
  migrate();
  {
    auto g = guard();
    for (const char* table : {"phone_shop_intakes", "phone_shop_repair_extras", "phone_shop_technicians",
                              "phone_shop_parts_bom_presets", "phone_shop_loaners", "phone_shop_supplier_rma_records",
                              "phone_shop_appointments", "phone_shop_multi_store_stock", "phone_shop_contracts",
                              "phone_shop_operations", "phone_shop_migration_quarantine",
                              "phone_shop_migration_state", "phone_shop_blob_meta"})
      EXPECT_TRUE(db::table_exists(*g, table).value_or(false)) << table;
    EXPECT_TRUE(db::column_exists(*g, "phone_shop_contracts", "archived_by_name").value_or(false));
    EXPECT_TRUE(db::column_exists(*g, "phone_shop_loaners", "deposit_status").value_or(false));
  }
  EXPECT_EQ(text("SELECT status || '|' || quarantined || '|' || version || '|' || COALESCE(last_error,'-') "
                 "FROM phone_shop_migration_state"),
            "complete|0|2|-");
  migrate();
  EXPECT_EQ(count("SELECT version FROM phone_shop_migration_state"), 2);
  auto g = guard();
  auto state = read_phone_shop_migration_state(*g);
  ASSERT_TRUE(state);
  EXPECT_EQ(*state->get("status")->get_string(), "complete");
}

TEST_F(PhoneShopSchema, ImportsRecordsOnceAndQuarantinesBadOnes) {
  set_setting("phoneShop_technicians",
      R"([{"id":"t1","name":" Sam ","default_commission_pct":"12.5","active":0},)"
      R"({"id":"t2"},{"name":"Ana","default_commission_pct":250},{"id":"t1","name":"Again"}])");
  set_setting("phoneShop_appointments", "{}");
  set_setting("phoneShop_multi_store_stock", R"({" 123 ":[{"store":"A","qty":2}],"bad":{"x":1}})");
  set_setting("phoneShop_intake_records", R"({"+42":{},"42":{"cosmetic_grade":"B"},"abc":{}})");
  set_setting("phone_contracts", R"([{"phone_register_id":"12","language":"es","contract_html":"x","signed_at":"s"}])");
  set_setting("phoneShop_loaners", "");
  migrate();

  EXPECT_EQ(text("SELECT name || '|' || default_commission_pct || '|' || active FROM phone_shop_technicians "
                 "WHERE id='t1'"),
            "Sam|12.5|0");
  EXPECT_EQ(count("SELECT CAST(default_commission_pct AS INTEGER) FROM phone_shop_technicians WHERE name='Ana'"), 100);
  EXPECT_EQ(count("SELECT imported_technicians FROM phone_shop_migration_state"), 2);
  EXPECT_EQ(text("SELECT error FROM phone_shop_migration_quarantine WHERE source_key='phoneShop_technicians'"),
            "Invalid parameter name: name is required");
  EXPECT_EQ(count("SELECT source_index FROM phone_shop_migration_quarantine WHERE "
                  "source_key='phoneShop_technicians'"),
            1);
  EXPECT_EQ(text("SELECT raw_json || '|' || error FROM phone_shop_migration_quarantine WHERE "
                 "source_key='phoneShop_appointments'"),
            "{}|expected a JSON array");
  EXPECT_EQ(text("SELECT barcode || '|' || entries_json FROM phone_shop_multi_store_stock"),
            R"(123|[{"qty":2,"store":"A"}])");
  EXPECT_EQ(text("SELECT raw_json FROM phone_shop_migration_quarantine WHERE "
                 "source_key='phoneShop_multi_store_stock'"),
            R"({"bad":{"x":1}})");
  // "+42" comes first in key order; "42" names the same phone and is skipped.
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_shop_intakes"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_shop_intakes WHERE phone_register_id=42 AND cosmetic_grade IS NULL"),
            1);
  EXPECT_EQ(text("SELECT error FROM phone_shop_migration_quarantine WHERE source_key='phone_contracts'")
                .find("CHECK constraint failed"),
            0u);
  EXPECT_EQ(text("SELECT error FROM phone_shop_migration_quarantine WHERE source_key='phoneShop_loaners'")
                .rfind("invalid JSON: ", 0),
            0u);
  const std::int64_t quarantined = count("SELECT COUNT(*) FROM phone_shop_migration_quarantine");
  EXPECT_EQ(quarantined, 6);
  EXPECT_EQ(text("SELECT status || '|' || last_error FROM phone_shop_migration_state"),
            "needs_attention|6 legacy record(s) were quarantined; review phone_shop_migration_quarantine");
  // The settings stay; a second run imports nothing more.
  EXPECT_EQ(count("SELECT COUNT(*) FROM settings WHERE key LIKE 'phoneShop_%' OR key='phone_contracts'"), 6);
  migrate();
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_shop_technicians"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_shop_migration_quarantine"), quarantined);
}

TEST_F(PhoneShopSchema, LegacyIdsAreStableAcrossInterruptedRuns) {
  set_setting("phoneShop_technicians", R"([{"name":"A","active":true}])");
  migrate();
  EXPECT_EQ(text("SELECT id FROM phone_shop_technicians"), "pst_legacy_b55cd51d4bf95ff0a6bf8481");
  // A run left "running" (as an older release might) imports only what is missing.
  {
    auto g = guard();
    exec(*g, "UPDATE phone_shop_migration_state SET status='running'");
  }
  migrate();
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_shop_technicians"), 1);
  EXPECT_EQ(text("SELECT status FROM phone_shop_migration_state"), "complete");
}

TEST_F(PhoneShopSchema, CompleteRunWithQuarantineIsFlaggedForAttention) {
  migrate();
  {
    auto g = guard();
    exec(*g, "UPDATE phone_shop_migration_state SET quarantined=3");
  }
  migrate();
  EXPECT_EQ(text("SELECT status || '|' || last_error FROM phone_shop_migration_state"),
            "needs_attention|3 legacy record(s) were quarantined; review phone_shop_migration_quarantine");
}

TEST_F(PhoneShopSchema, FailureOutsideTheQuarantineRulesRollsEverythingBack) {
  {
    auto g = guard();
    // A value of the wrong storage class is no refusal of one record: the
    // run stops and takes its tables with it.
    exec(*g, "INSERT INTO settings (key, value) VALUES ('phoneShop_technicians', x'5b5d')");
  }
  auto g = guard();
  auto done = migrate_phone_shop_records(*g);
  ASSERT_FALSE(done);
  EXPECT_FALSE(db::table_exists(*g, "phone_shop_technicians").value_or(true));
  EXPECT_FALSE(db::table_exists(*g, "phone_shop_migration_state").value_or(true));
}

}  // namespace
}  // namespace pos::phone
