// The phone-deal tables, their upgrades and the one-time import of deals and
// party ceilings kept in settings.
#include <gtest/gtest.h>

#include "db/db_test_support.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "json/json.hpp"
#include "phone/phone_deals_import.hpp"
#include "phone/phone_deals_schema.hpp"

namespace pos::phone {
namespace {

class PhoneDealsSchema : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, test::kSettingsTableSql);
    // The store-credit tables deals refer to.
    exec(*g, "CREATE TABLE customer_credits (id INTEGER PRIMARY KEY AUTOINCREMENT, customer_id TEXT);"
             "CREATE TABLE credit_transactions (id INTEGER PRIMARY KEY AUTOINCREMENT)");
  }
  Result<void> migrate() {
    auto g = guard();
    return migrate_phone_deals(*g);
  }
};

TEST_F(PhoneDealsSchema, FreshDatabaseGetsTablesIndexesAndCompleteRunTwice) {
  for (int run = 0; run < 2; ++run) {
    auto done = migrate();
    ASSERT_TRUE(done) << done.error().message;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                  "(name LIKE 'phone_deal%' OR name='phone_party_credit_limits')"),
            15);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'idx_phone_%'"), 17);
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_deal_reference_sequence"), 0);
  EXPECT_EQ(text("SELECT status || '|' || imported_deals || '|' || quarantined || '|' || "
                 "COALESCE(last_error,'-') FROM phone_deal_migration_state"),
            "complete|0|0|-");
}

TEST_F(PhoneDealsSchema, RefusesOlderPartyTableAndLeavesNothingBehind) {
  {
    auto g = guard();
    exec(*g, "CREATE TABLE phone_deal_parties (id TEXT PRIMARY KEY, party_key text not null unique)");
  }
  auto done = migrate();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().message,
            "Invalid parameter name: unsupported pre-v77 phone_deal_parties schema detected; restore the "
            "pre-migration database backup before upgrading");
  auto g = guard();
  EXPECT_FALSE(db::table_exists(*g, "phone_deals").value_or(true));
}

TEST_F(PhoneDealsSchema, UpgradesOlderTablesAndCatchesUpTheReferenceSequence) {
  {
    auto g = guard();
    exec(*g,
         "CREATE TABLE phone_deal_migration_state (id TEXT PRIMARY KEY, migration_id TEXT NOT NULL UNIQUE, "
         "status TEXT NOT NULL CHECK (status IN ('running','complete','failed')), imported_deals INTEGER NOT NULL "
         "DEFAULT 0, imported_limits INTEGER NOT NULL DEFAULT 0, quarantined INTEGER NOT NULL DEFAULT 0, "
         "last_error TEXT, version INTEGER NOT NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, "
         "created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, "
         "updated_by_name TEXT NOT NULL);"
         "INSERT INTO phone_deal_migration_state VALUES ('pdm1','phone-deals-normalized-v1','complete',4,0,3,NULL,"
         "1,'t','t','m','M','m','M');"
         "CREATE TABLE phone_deal_parties (id TEXT PRIMARY KEY, party_key TEXT NOT NULL, kind TEXT NOT NULL, "
         "name TEXT NOT NULL, phone TEXT NOT NULL DEFAULT '', cin TEXT NOT NULL DEFAULT '', version INTEGER NOT "
         "NULL DEFAULT 1, created_at TEXT NOT NULL, updated_at TEXT NOT NULL, created_by_id TEXT NOT NULL, "
         "created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, updated_by_name TEXT NOT NULL);"
         "INSERT INTO phone_deal_parties VALUES ('p','k','customer','n','','',1,'t','t','m','M','m','M');"
         "CREATE TABLE phone_deals (id TEXT PRIMARY KEY, ref TEXT NOT NULL UNIQUE, kind TEXT NOT NULL, status TEXT "
         "NOT NULL, party_id TEXT NOT NULL, currency TEXT NOT NULL, notes TEXT NOT NULL DEFAULT '', operator TEXT "
         "NOT NULL, credit_id INTEGER, settled_at TEXT, reversed_at TEXT, reversal_reason TEXT, version INTEGER "
         "NOT NULL DEFAULT 1, create_idempotency_key TEXT UNIQUE, created_at TEXT NOT NULL, updated_at TEXT NOT "
         "NULL, created_by_id TEXT NOT NULL, created_by_name TEXT NOT NULL, updated_by_id TEXT NOT NULL, "
         "updated_by_name TEXT NOT NULL);");
    for (const char* ref : {"D-0042", "D-12345", "D-042", "D-12a4", "d-1234", "D-99999999999999999999"})
      exec(*g, std::string("INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,operator,created_at,"
                           "updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES ('") +
                   ref + "','" + ref + "','purchase','open','p','DH','o','t','t','m','M','m','M')");
  }
  auto done = migrate();
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(count("SELECT next_value FROM phone_deal_reference_sequence WHERE id='default'"), 12346);
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_deals WHERE archived_at IS NULL"), 6);
  EXPECT_EQ(text("SELECT status || '|' || imported_deals || '|' || last_error FROM phone_deal_migration_state"),
            "needs_attention|4|3 legacy record(s) were quarantined; review phone_deal_migration_quarantine");
}

TEST_F(PhoneDealsSchema, ReferenceOfTheLargestNumberFailsTheStep) {
  auto g = guard();
  ASSERT_TRUE(migrate_phone_deals(*g));
  auto overflow = advance_deal_reference_sequence(*g, "D-9223372036854775807");
  ASSERT_FALSE(overflow);
  EXPECT_EQ(overflow.error().message, "Invalid parameter name: legacy deal reference sequence overflow");
  ASSERT_TRUE(advance_deal_reference_sequence(*g, "D-0100"));
  ASSERT_TRUE(advance_deal_reference_sequence(*g, "D-0050"));
  EXPECT_EQ(scalar_int(*g, "SELECT CAST(next_value || version AS INTEGER) FROM phone_deal_reference_sequence"), 1011);
}

constexpr const char* kGoodPurchase =
    R"({"id":"L1","kind":"purchase","status":"open","ref":"D-0100","party":{"name":"Ali","phone":"+212 600"},)"
    R"("lines":[{"side":"in","kind":"phone","label":"iPhone","value_cents":50000}],)"
    R"("settlements":[{"method":"cash","direction":"out","amount_cents":45000,"paid_cents":45000}],)"
    R"("holdback":{"amount_cents":5000,"release_after":"2024-01-10","reason":"icloud"}})";

TEST_F(PhoneDealsSchema, ImportsDealsAndCeilingsOnceWithBadRecordsQuarantined) {
  set_setting("phoneShop_deals", std::string("[") + kGoodPurchase +
                             R"(,{"kind":"purchase","lines":[{"side":"in","kind":"phone","label":"x","value_cents":1,)"
                             R"("qty":0}],"settlements":[]},)"
                             R"({"kind":"exchange","party":{"name":"B","cin":"ab 12"},"lines":[)"
                             R"({"side":"in","kind":"phone","label":"a","value_cents":100},)"
                             R"({"side":"out","kind":"product","label":"b","value_cents":100}],"settlements":[]}])");
  set_setting("phoneShop_party_ceilings", R"({"  ":{"max_we_owe_cents":1},"phone-customer:tel:1":{"max_we_owe_cents":500}})");
  auto done = migrate();
  ASSERT_TRUE(done) << done.error().message;

  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_deals"), 2);
  EXPECT_EQ(text("SELECT ref FROM phone_deals WHERE kind='purchase'"), "D-0100");
  // D-0100 moved the sequence past it, so the deal without a reference got D-0101.
  EXPECT_EQ(text("SELECT ref FROM phone_deals WHERE kind='exchange'"), "D-0101");
  EXPECT_EQ(count("SELECT next_value FROM phone_deal_reference_sequence"), 102);
  EXPECT_EQ(text("SELECT party_key FROM phone_deal_parties WHERE name='B'"), "phone-customer:cin:AB12");
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_deal_holdbacks"), 1);
  EXPECT_EQ(text("SELECT ownership_state || '|' || destination FROM phone_deal_lines WHERE label='iPhone'"),
            "received|resale");
  EXPECT_EQ(text("SELECT source_index || '|' || error FROM phone_deal_migration_quarantine WHERE "
                 "source_key='phoneShop_deals'"),
            "1|Invalid parameter name: legacy line amount/qty is invalid");
  EXPECT_EQ(text("SELECT raw_json || '|' || error FROM phone_deal_migration_quarantine WHERE "
                 "source_key='phoneShop_party_ceilings'"),
            R"({"  ":{"max_we_owe_cents":1}}|Invalid parameter name: party key is empty)");
  EXPECT_EQ(text("SELECT status || '|' || imported_deals || '|' || imported_limits || '|' || quarantined "
                 "FROM phone_deal_migration_state"),
            "needs_attention|2|1|2");

  // A second start imports nothing again; a retry of the same record finds its id.
  ASSERT_TRUE(migrate());
  EXPECT_EQ(count("SELECT COUNT(*) FROM phone_deals"), 2);
  auto g = guard();
  auto record = json::parse_json_value_text(std::string("[") + kGoodPurchase + "]");
  ASSERT_TRUE(record);
  auto again = import_legacy_deal(*g, record->as_array()[0], 0);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(*again);
}

TEST_F(PhoneDealsSchema, LegacyDealChecks) {
  struct Case {
    const char* record;
    const char* error;
  } cases[] = {
      {R"({"kind":"purchase","party":{"name":"A","phone":"1"},"lines":[{"side":"in","kind":"phone","label":"p",)"
       R"("value_cents":50000}],"settlements":[{"method":"cash","direction":"in","amount_cents":50000}]})",
       "legacy settlement direction contradicts the deal balance"},
      {R"({"kind":"purchase","status":"settled","party":{"name":"A","phone":"1"},"lines":[{"side":"out",)"
       R"("kind":"product","label":"p","value_cents":10000}],"settlements":[{"method":"account","direction":"in",)"
       R"("amount_cents":10000}]})",
       "legacy deal is marked settled but still has an unpaid deferred settlement"},
      {R"({"kind":"consignment","party":{"name":"A","phone":"1"},"consignment":{},"lines":[{"side":"in",)"
       R"("kind":"phone","label":"p","value_cents":1}],"settlements":[{"method":"cash","direction":"in",)"
       R"("amount_cents":1}]})",
       "legacy consignment must not pre-post owner proceeds"},
      {"42", "kind is required"},
  };
  auto g = guard();
  ASSERT_TRUE(migrate_phone_deals(*g));
  for (const auto& c : cases) {
    auto record = json::parse_json_value_text(c.record);
    ASSERT_TRUE(record) << c.record;
    auto result = import_legacy_deal(*g, *record, 0);
    ASSERT_FALSE(result) << c.record;
    EXPECT_EQ(result.error().message, std::string("Invalid parameter name: ") + c.error);
  }
}

}  // namespace
}  // namespace pos::phone
