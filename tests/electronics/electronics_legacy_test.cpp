// A database of a release before the register's tables held the items: the
// start-up moves its settings-held items and history, quarantines what it
// refuses, and the review commands retry and dismiss those entries.
#include <gtest/gtest.h>

#include "electronics_query_fixture.hpp"
#include "schema/init_schema.hpp"

namespace pos::electronics {
namespace {

class ElectronicsLegacyImport : public test::ElectronicsQueryTest {
 protected:
  void SetUp() override {
    {
      // The file as the older release left it, then the start-up of today.
      auto older = db::open_store_database(dir_.path() / "store.db", {.stop_at = 78});
      ASSERT_TRUE(older) << older.error().message;
      auto g = older->conn();
      ASSERT_TRUE(g);
      auto seeded = db::conn_execute_batch(**g, kOlderData);
      ASSERT_TRUE(seeded) << seeded.error().message;
    }
    ElectronicsQueryTest::SetUp();
    sign_in("Nadia", "admin");
  }

  static constexpr const char* kOlderData =
      "INSERT INTO electronics_register (id, brand, model, serial_number) VALUES "
      "(4, 'Dell', 'XPS', 'dup-1'), (9, 'Dell', 'XPS', 'DUP-1');"
      "INSERT INTO settings (key, value) VALUES ('electronics_register_records', '["
      R"({"brand":"Asus","model":"Zen","serial_number":"A-1","selling_price":"19.99"},)"
      R"({"model":"Pad","serial_number":"B-1"},)"
      R"({"brand":"Sony","model":"PS5","mac_address":"aa-bb-cc","deleted_at":"2025-01-01"},)"
      R"({"brand":"HP","model":"Z","serial_number":" Dup-1 "}]');)"
      "INSERT INTO settings (key, value) VALUES ('electronics_register_audit', '["
      R"({"action":"sold","record_id":"42"},{"action":" ","id":"x1"},{"id":"a1","action":"edit","snapshot":null}]');)";

  // The quarantine row of (source key, index) as "id|version".
  std::string quarantine_of(const std::string& source_key, std::int64_t index) {
    return text_value("SELECT id || '|' || version FROM electronics_migration_quarantine WHERE source_key = '" +
                      source_key + "' AND source_index = " + std::to_string(index));
  }

  std::string retry(const std::string& row, const std::string& extra = "") {
    const auto bar = row.find('|');
    return call_text("electronics_migration_quarantine_retry", R"({"quarantineId":")" + row.substr(0, bar) +
                                                                   R"(","expectedVersion":)" + row.substr(bar + 1) +
                                                                   extra + "}");
  }

  std::string dismiss(const std::string& row) {
    const auto bar = row.find('|');
    return call_text("electronics_migration_quarantine_dismiss", R"({"quarantineId":")" + row.substr(0, bar) +
                                                                     R"(","expectedVersion":)" + row.substr(bar + 1) +
                                                                     "}");
  }

  std::string state() {
    return text_value("SELECT status || '|' || imported_records || '|' || imported_audit || '|' || quarantined || "
                      "'|' || COALESCE(last_error, '-') FROM electronics_migration_state") +
           "|" + text_value("SELECT value FROM settings WHERE key = '_electronics_migrated_to_sql'");
  }
};

TEST_F(ElectronicsLegacyImport, TheStartUpMovesTheOlderStoreOnceAndQuarantinesItsRefusals) {
  EXPECT_EQ(state(),
            "needs_attention|2|2|3|3 legacy record(s) were quarantined; review electronics_migration_quarantine|false");
  // The duplicate serial: the lowest id stays, the other is soft-deleted.
  EXPECT_EQ(text_value("SELECT group_concat(id || ':' || COALESCE(deleted_reason, 'live'), ',') FROM "
                       "electronics_register WHERE brand = 'Dell'"),
            "4:live,9:duplicate active serial_norm; kept id 4");
  // The item whose serial a live item holds is skipped, neither counted nor
  // quarantined; the soft-deleted one comes over deleted.
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register WHERE brand = 'HP'"), 0);
  EXPECT_EQ(text_value("SELECT selling_price_cents || '|' || created_by_name FROM electronics_register WHERE "
                       "serial_number = 'A-1'"),
            "1999|System Migration");
  EXPECT_EQ(text_value("SELECT deleted_at || '|' || mac_norm FROM electronics_register WHERE brand = 'Sony'"),
            "2025-01-01|AABBCC");

  const auto status = call_text("electronics_migration_status", "{}");
  EXPECT_EQ(status, R"({"imported_audit":2,"imported_records":2,"last_error":"3 legacy record(s) were )"
                    R"(quarantined; review electronics_migration_quarantine","migration_id":)"
                    R"("electronics-register-hardening-v79","quarantined":3,"status":"needs_attention",)"
                    R"("updated_at":")" +
                        text_value("SELECT updated_at FROM electronics_migration_state") + "\"}");
  const auto page = answer_value("electronics_migration_quarantine_list_page", R"({"limit":10})");
  ASSERT_TRUE(page.is_object());
  EXPECT_EQ(page.get("items")->as_array().size(), 3u);
  EXPECT_EQ(member_text(page, "migration_status"), status);
}

TEST_F(ElectronicsLegacyImport, RetryAndDismissResolveTheRowsUntilTheMoveIsComplete) {
  const auto item = quarantine_of("electronics_register_records", 1);
  const auto audit = quarantine_of("electronics_register_audit", 1);
  const auto duplicate = quarantine_of("electronics_register_duplicate_norm", 9);

  // The stored text is refused again; nothing changes.
  EXPECT_EQ(retry(item), "ERR: Invalid parameter name: brand and model are required");
  EXPECT_EQ(retry(item, R"(,"correctedJson":"{\"brand\":")"),
            "ERR: Invalid parameter name: corrected JSON is invalid: " +
                json::parse_json_value_text(R"({"brand":)").error().message);
  EXPECT_EQ(retry(duplicate),
            "ERR: Invalid parameter name: duplicate-norm quarantine rows were already soft-deleted; dismiss them "
            "instead of retrying");
  EXPECT_EQ(quarantine_of("electronics_register_records", 1), item);

  // Corrected, the item comes in and its row is resolved with the text used.
  const auto fixed = answer_value(
      "electronics_migration_quarantine_retry",
      R"({"quarantineId":")" + item.substr(0, item.find('|')) +
          R"(","expectedVersion":1,"correctedJson":"  {\"brand\":\"Apple\",\"model\":\"Pad\",\"serial_number\":\"B-1\"} "})");
  ASSERT_TRUE(fixed.is_object());
  const json::Value& row = *fixed.get("quarantine");
  EXPECT_EQ(member_text(row, "raw_json"), R"("{\"brand\":\"Apple\",\"model\":\"Pad\",\"serial_number\":\"B-1\"}")");
  EXPECT_EQ(member_text(row, "version"), "2");
  EXPECT_NE(member_text(row, "resolved_at"), "null");
  EXPECT_EQ(member_text(*fixed.get("migration_status"), "quarantined"), "2");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register WHERE brand = 'Apple' AND serial_norm = 'B-1'"), 1);
  EXPECT_EQ(retry(item.substr(0, item.find('|')) + "|2"),
            "ERR: Invalid parameter name: quarantine row not found or already resolved");

  // A history entry is retried as a history entry: its own id decides.
  EXPECT_EQ(retry(audit, R"(,"correctedJson":"   ")"), "ERR: Invalid parameter name: audit action is required");
  EXPECT_EQ(retry(audit, R"(,"correctedJson":"{\"action\":\"note\",\"id\":\"a1\"}")"),
            "ERR: Invalid parameter name: retry import skipped because an audit entry with this id already exists");
  EXPECT_FALSE(retry(audit, R"(,"correctedJson":"{\"action\":\"note\",\"id\":\"x1\",\"record_id\":9}")")
                   .starts_with("ERR"));
  EXPECT_EQ(text_value("SELECT actor_name || '|' || electronics_id FROM electronics_register_audit WHERE id = 'x1'"),
            "legacy|9");

  // The duplicate can only be dismissed, under its version.
  EXPECT_EQ(dismiss(duplicate.substr(0, duplicate.find('|')) + "|7"),
            "ERR: Invalid parameter name: quarantine dismiss failed (not found, already resolved, or version "
            "conflict)");
  const auto done = answer_value("electronics_migration_quarantine_dismiss",
                                 R"({"quarantineId":")" + duplicate.substr(0, duplicate.find('|')) +
                                     R"(","expectedVersion":1})");
  EXPECT_EQ(member_text(*done.get("migration_status"), "status"), R"("complete")");
  EXPECT_EQ(member_text(*done.get("quarantine"), "raw_json"),
            R"("{\"id\":9,\"kept_id\":4,\"norm\":\"DUP-1\",\"norm_column\":\"serial_norm\"}")");
  EXPECT_EQ(state(), "complete|2|2|0|-|true");

  // Each resolution left one audit entry naming no item, its row as snapshot.
  EXPECT_EQ(text_value("SELECT group_concat(action || '>' || request_json, ',') FROM (SELECT * FROM "
                       "electronics_register_audit WHERE action LIKE 'migration_quarantine_%' ORDER BY at, rowid)"),
            R"(migration_quarantine_retry>{"corrected":true,"quarantine_id":")" + item.substr(0, item.find('|')) +
                R"("},migration_quarantine_retry>{"corrected":true,"quarantine_id":")" +
                audit.substr(0, audit.find('|')) + R"("},migration_quarantine_dismiss>{"quarantine_id":")" +
                duplicate.substr(0, duplicate.find('|')) + R"("})");
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM electronics_register_audit WHERE action LIKE 'migration_quarantine_%' "
                       "AND electronics_id IS NULL AND actor_name = 'Nadia' AND json_extract(snapshot_json, "
                       "'$.resolved_at') IS NOT NULL"),
            3);
}

}  // namespace
}  // namespace pos::electronics
