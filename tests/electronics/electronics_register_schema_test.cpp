// Set-up of the electronics register: identity keys, duplicate resolution
// before the unique indexes, and the one-time import of older records.
#include <gtest/gtest.h>

#include "db/db_test_support.hpp"
#include "db/schema_probe.hpp"
#include "db/settings.hpp"
#include "electronics/electronics_register_schema.hpp"
#include "electronics/identity_keys.hpp"

namespace pos::electronics {
namespace {

// The register as the base schema creates it, before the later columns.
constexpr const char* kBaseTables =
    "CREATE TABLE electronics_register (id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, updated_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
    "device_type TEXT NOT NULL DEFAULT 'other', brand TEXT NOT NULL, model TEXT NOT NULL, "
    "serial_number TEXT NOT NULL DEFAULT '', imei TEXT NOT NULL DEFAULT '', imei2 TEXT NOT NULL DEFAULT '', "
    "mac_address TEXT NOT NULL DEFAULT '', condition TEXT NOT NULL DEFAULT 'used', "
    "lifecycle_status TEXT NOT NULL DEFAULT 'in_stock', supplier_name TEXT NOT NULL DEFAULT '', "
    "seller_name TEXT NOT NULL DEFAULT '', purchase_price_cents INTEGER, selling_price_cents INTEGER, "
    "warranty_months INTEGER, product_barcode TEXT NOT NULL DEFAULT '', listed_at TEXT, sold_at TEXT, "
    "returned_at TEXT, notes TEXT NOT NULL DEFAULT '', deleted_at TEXT, deleted_by TEXT, deleted_reason TEXT, "
    "source_po_id TEXT);"
    "CREATE TABLE pending_phone_lifecycle_updates (id INTEGER PRIMARY KEY AUTOINCREMENT, sale_id INTEGER NOT NULL, "
    "phone_registration_id INTEGER)";

class ElectronicsRegisterSchema : public test::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto g = guard();
    exec(*g, test::kSettingsTableSql);
    exec(*g, kBaseTables);
  }
  void migrate() {
    auto g = guard();
    auto done = migrate_electronics_register(*g);
    ASSERT_TRUE(done) << done.error().message;
  }
};

TEST(ElectronicsIdentityKeys, NormaliseEachIdentifierKind) {
  EXPECT_EQ(normalize_serial("  sn-00a1\u00a0"), "SN-00A1");
  EXPECT_EQ(normalize_imei("35 1234-5678 901"), "3512345678901");
  EXPECT_EQ(normalize_imei("abc"), "");
  EXPECT_EQ(normalize_mac(" aa:bb:cc:0d:ee:ff "), "AABBCC0DEEFF");
  EXPECT_EQ(normalize_mac("0x1G"), "01");
}

TEST_F(ElectronicsRegisterSchema, LiveDuplicatesAreSoftDeletedAndQuarantinedSoStartUpSucceeds) {
  {
    auto g = guard();
    // Ids 1 and 3 share a serial in different spellings; 2 is a deleted copy;
    // 4 shares an IMEI with 1 only once the separators are gone.
    exec(*g, "INSERT INTO electronics_register (id, brand, model, serial_number, imei) VALUES "
             "(1, 'B', 'M', 'sn-1', '35 11'), (3, 'B', 'M', ' SN-1 ', ''), (4, 'B', 'M', 'other', '35-11');"
             "INSERT INTO electronics_register (id, brand, model, serial_number, deleted_at) VALUES "
             "(2, 'B', 'M', 'SN-1', 't');"
             "INSERT INTO electronics_register (id, brand, model, mac_address) VALUES (5, 'B', 'M', 'aa:bb')");
  }
  migrate();
  EXPECT_EQ(text("SELECT deleted_reason FROM electronics_register WHERE id=3"),
            "duplicate active serial_norm; kept id 1");
  EXPECT_EQ(text("SELECT deleted_reason FROM electronics_register WHERE id=4"),
            "duplicate active imei_norm; kept id 1");
  EXPECT_EQ(count("SELECT COUNT(*) FROM electronics_register WHERE deleted_at IS NULL"), 2);
  EXPECT_EQ(text("SELECT raw_json || '|' || error FROM electronics_migration_quarantine WHERE source_index=3"),
            R"({"id":3,"kept_id":1,"norm":"SN-1","norm_column":"serial_norm"}|)"
            "soft-deleted duplicate active serial_norm=SN-1");
  EXPECT_EQ(text("SELECT mac_norm FROM electronics_register WHERE id=5"), "AABB");
  EXPECT_EQ(text("SELECT status || '|' || quarantined FROM electronics_migration_state"), "needs_attention|2");
  EXPECT_EQ(text("SELECT value FROM settings WHERE key='_electronics_migrated_to_sql'"), "false");
  {
    auto g = guard();
    EXPECT_TRUE(db::index_exists(*g, "idx_electronics_serial_norm_uq").value_or(false));
    EXPECT_TRUE(db::column_exists(*g, "pending_phone_lifecycle_updates", "electronics_register_id").value_or(false));
  }
  // Running again changes nothing.
  migrate();
  EXPECT_EQ(count("SELECT COUNT(*) FROM electronics_migration_quarantine"), 2);
  EXPECT_EQ(count("SELECT version FROM electronics_migration_state"), 2);
}

TEST_F(ElectronicsRegisterSchema, EachResolvedDuplicateLeavesOneAuditRow) {
  {
    auto g = guard();
    exec(*g, "INSERT INTO electronics_register (id, brand, model, serial_number, imei, notes) VALUES "
             "(4, 'B', 'M', 'dup', '', 'kept'), (9, 'B', 'M', 'DUP', '', 'gone'), (12, 'B', 'M', 'x', '', ''), "
             "(13, 'B', 'M', 'y', '', '')");
    exec(*g, "UPDATE electronics_register SET imei='77' WHERE id IN (12, 13)");
  }
  migrate();
  EXPECT_EQ(count("SELECT COUNT(*) FROM electronics_register_audit"), 2);
  EXPECT_EQ(text("SELECT electronics_id || '|' || action || '|' || actor_id || '|' || actor_name || '|' || reason || "
                 "'|' || request_json || '|' || (at = created_at) FROM electronics_register_audit "
                 "WHERE electronics_id=9"),
            R"(9|update|migration|System Migration|duplicate active serial_norm; kept id 4|)"
            R"({"id":9,"kept_id":4,"norm":"DUP","norm_column":"serial_norm"}|1)");
  // The trail holds the item after the deletion and before it.
  EXPECT_EQ(text("SELECT json_extract(result_json, '$.deleted_by') || '|' || json_extract(result_json, "
                 "'$.deleted_reason') || '|' || COALESCE(json_extract(snapshot_json, '$.deleted_at'), 'live') || "
                 "'|' || json_extract(snapshot_json, '$.notes') || '|' || json_extract(snapshot_json, "
                 "'$.serial_norm') FROM electronics_register_audit WHERE electronics_id=9"),
            "migration|duplicate active serial_norm; kept id 4|live|gone|DUP");
  EXPECT_EQ(text("SELECT reason FROM electronics_register_audit WHERE electronics_id=13"),
            "duplicate active imei_norm; kept id 12");
  // A second run finds nothing left to resolve.
  migrate();
  EXPECT_EQ(count("SELECT COUNT(*) FROM electronics_register_audit"), 2);
}

TEST_F(ElectronicsRegisterSchema, ImportsLegacyRecordsAndAuditOnce) {
  {
    auto g = guard();
    exec(*g, "INSERT INTO electronics_register (brand, model, serial_number) VALUES ('B', 'M', 'LIVE-1')");
  }
  set_setting("electronics_register_records",
      R"([{"brand":"Dell","model":"XPS","serial_number":"s1","purchase_price":"12.5"},)"
      R"({"model":"X","serial_number":"s2"},)"
      R"({"brand":"HP","model":"Z","serial_number":"live-1"},)"
      R"({"brand":"A","model":"B","device_type":"Phone","imei":"1"}])");
  set_setting("electronics_register_audit",
      R"([{"action":"sold","record_id":"42"},{"action":" ","id":"x"},{"id":"a1","action":"edit","snapshot":null}])");
  migrate();
  EXPECT_EQ(count("SELECT imported_records FROM electronics_migration_state"), 1);
  EXPECT_EQ(count("SELECT imported_audit FROM electronics_migration_state"), 2);
  EXPECT_EQ(count("SELECT purchase_price_cents FROM electronics_register WHERE serial_number='s1'"), 1250);
  EXPECT_EQ(text("SELECT created_by_id || '|' || serial_norm FROM electronics_register WHERE serial_number='s1'"),
            "migration|S1");
  EXPECT_EQ(text("SELECT actor_name || '|' || electronics_id || '|' || substr(id, 1, 4) FROM "
                 "electronics_register_audit WHERE action='sold'"),
            "legacy|42|era_");
  EXPECT_EQ(text("SELECT snapshot_json FROM electronics_register_audit WHERE id='a1'"), "null");
  EXPECT_EQ(text("SELECT group_concat(source_key || '#' || source_index || '#' || error, ';') FROM "
                 "(SELECT * FROM electronics_migration_quarantine ORDER BY source_key, source_index)"),
            "electronics_register_audit#1#Invalid parameter name: audit action is required;"
            "electronics_register_records#1#Invalid parameter name: brand and model are required;"
            "electronics_register_records#3#Invalid parameter name: device_type 'phone' is refused — use Phone "
            "Register for handsets");
  EXPECT_EQ(text("SELECT last_error FROM electronics_migration_state"),
            "3 legacy record(s) were quarantined; review electronics_migration_quarantine");
  migrate();
  EXPECT_EQ(count("SELECT COUNT(*) FROM electronics_register"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM electronics_register_audit"), 2);
}

TEST_F(ElectronicsRegisterSchema, WholeValuesThatAreNotArraysAreQuarantined) {
  set_setting("electronics_register_records", "{}");
  set_setting("electronics_register_audit", "not json");
  migrate();
  EXPECT_EQ(text("SELECT raw_json || '|' || error FROM electronics_migration_quarantine WHERE "
                 "source_key='electronics_register_records'"),
            "{}|expected a JSON array");
  EXPECT_EQ(text("SELECT raw_json FROM electronics_migration_quarantine WHERE "
                 "source_key='electronics_register_audit'"),
            "not json");
}

TEST_F(ElectronicsRegisterSchema, FindsLiveItemsByAnyIdentifier) {
  migrate();
  {
    auto g = guard();
    exec(*g, "INSERT INTO electronics_register (id, brand, model, imei_norm, serial_norm, mac_norm, "
             "product_barcode, deleted_at) VALUES (1, 'B', 'M', '351', 'S-1', '', 'BC', NULL), "
             "(2, 'B', 'M', '', 'AA:BB', 'AABB', 'BC', NULL), (3, 'B', 'M', '', 'GONE', '', '', 't')");
  }
  auto g = guard();
  struct Case {
    const char* identifier;
    std::optional<std::int64_t> id;
  } cases[] = {{" 3 5 1 ", 1}, {"s-1", 1}, {"aa:bb", 2}, {"GONE", std::nullopt}, {"   ", std::nullopt}};
  for (const auto& c : cases) {
    auto found = find_electronics_id_by_identifier(*g, c.identifier);
    ASSERT_TRUE(found) << c.identifier;
    EXPECT_EQ(*found, c.id) << c.identifier;
  }
  auto ambiguous = find_electronics_id_by_identifier(*g, "BC");
  ASSERT_FALSE(ambiguous);
  EXPECT_EQ(ambiguous.error().message, "Invalid parameter name: ambiguous electronics barcode 'BC': 2 active records");
}

}  // namespace
}  // namespace pos::electronics
