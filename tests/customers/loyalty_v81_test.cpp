// The v82 upgrade of an older loyalty ledger (no customer_row_id): every row
// of the older table ends up copied or quarantined, and the older table is
// kept, read-only, as loyalty_transactions_v81_backup.
#include <gtest/gtest.h>

#include "customers/loyalty_schema.hpp"
#include "history/shop_tables_fixture.hpp"

namespace pos::test {
namespace {

constexpr const char* kOlderLedgerSql = R"sql(
CREATE TABLE loyalty_transactions (
  id TEXT PRIMARY KEY, customer_id TEXT NOT NULL, customer_name TEXT, transaction_type TEXT, points INTEGER,
  balance_after INTEGER, reference TEXT, sale_id INTEGER, reward_id TEXT, source_event_id TEXT, created_at TEXT,
  created_by_user_id INTEGER, created_by_name TEXT);
CREATE INDEX idx_loyalty_transactions_customer ON loyalty_transactions(customer_id);
CREATE TRIGGER loyalty_transactions_immutable_delete BEFORE DELETE ON loyalty_transactions
  BEGIN SELECT RAISE(ABORT, 'REWIND_IMMUTABLE'); END;
)sql";

class LoyaltyV81 : public ShopDbTest {
 protected:
  void seed_older_ledger(db::Connection& c) {
    exec(c, kOlderLedgerSql);
    exec(c, R"sql(
INSERT INTO users(id,name) VALUES (1,'Amal');
INSERT INTO customers(id,customer_id,name) VALUES (4,'C-1','Nadia'),(3,'C-1','Nadia old');
INSERT INTO sales(id,total_amount,total_amount_cents,customer_id) VALUES (50,5,500,'C-1');
INSERT INTO loyalty_transactions VALUES
  ('good','C-1','Nadia','earn',5,5,'Sale #50',50,NULL,'ev-1','2024-01-01',1,'Amal'),
  ('orphan','C-9','Ghost','bonus',3,3,'Gift',NULL,NULL,NULL,'2024-01-02',NULL,'Amal'),
  ('zero','C-1','Nadia','bonus',0,5,'Nothing',NULL,NULL,NULL,'2024-01-03',NULL,'Amal'),
  ('twice','C-1','Nadia','earn',1,6,'Sale #50 again',50,NULL,NULL,'2024-01-04',NULL,'Amal'),
  ('gone','C-1',NULL,'redeem',-2,4,NULL,77,'r1',NULL,'2024-01-05',42,NULL);
)sql");
  }
};

TEST_F(LoyaltyV81, KeepsEveryRowOfTheOlderLedgerCopiedOrQuarantined) {
  auto g = guard();
  seed_older_ledger(*g);
  auto done = customers::migrate_loyalty_v81(*g);
  ASSERT_TRUE(done) << done.error().message;

  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM loyalty_transactions_v81_backup"), 5);
  EXPECT_EQ(scalar_text(*g, "SELECT group_concat(id||'/'||customer_row_id, ',') FROM "
                            "(SELECT * FROM loyalty_transactions ORDER BY id)"),
            "gone/3,good/3");
  EXPECT_EQ(scalar_text(*g, "SELECT source_event_id||'/'||created_by_user_id||'/'||sale_id FROM loyalty_transactions "
                            "WHERE id='good'"),
            "ev-1/1/50");
  // A sale and a user that no longer exist are cleared; missing texts take the import's defaults.
  EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(sale_id,'-')||'/'||COALESCE(created_by_user_id,'-')||'/'||customer_name||'/'||"
                            "reference||'/'||created_by_name FROM loyalty_transactions WHERE id='gone'"),
            "-/-/Nadia old/Legacy loyalty activity/Legacy import");

  EXPECT_EQ(scalar_text(*g, "SELECT group_concat(id||'|'||error_code, ',') FROM (SELECT * FROM "
                            "loyalty_migration_quarantine WHERE source_key='loyalty_transactions_v81_backup' ORDER BY id)"),
            "loyalty-v81-orphan-orphan|CUSTOMER_NOT_FOUND,loyalty-v81-rejected-twice|INVALID_RECORD,"
            "loyalty-v81-rejected-zero|INVALID_RECORD");
  EXPECT_EQ(scalar_text(*g, "SELECT raw_json||'|'||error_message FROM loyalty_migration_quarantine "
                            "WHERE id='loyalty-v81-orphan-orphan'"),
            R"({"id":"orphan","customer_id":"C-9","type":"bonus","points":3,"balance_after":3,"reference":"Gift",)"
            R"("sale_id":null,"reward_id":null,"created_at":"2024-01-02","created_by":"Amal"})"
            "|Legacy transaction preserved in backup; customer no longer exists");
  EXPECT_NE(scalar_text(*g, "SELECT error_message FROM loyalty_migration_quarantine WHERE id='loyalty-v81-rejected-zero'")
                .find("CHECK constraint failed"),
            std::string::npos);

  // The current table gets its own indexes although the older one used the same names.
  EXPECT_EQ(scalar_text(*g, "SELECT tbl_name FROM sqlite_master WHERE name='idx_loyalty_transactions_customer'"),
            "loyalty_transactions");
  for (const char* refused : {"UPDATE loyalty_transactions_v81_backup SET points=9", "DELETE FROM loyalty_transactions_v81_backup",
                              "UPDATE loyalty_transactions SET points=9"}) {
    auto result = db::conn_execute_no_params(*g, refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_EQ(result.error().message, "REWIND_IMMUTABLE") << refused;
  }

  auto schema = schema_snapshot(*g);
  auto again = customers::migrate_loyalty_v81(*g);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(schema_snapshot(*g), schema);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM loyalty_transactions"), 2);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM loyalty_migration_quarantine"), 3);
}

TEST_F(LoyaltyV81, OnACurrentLedgerOnlyRunsTheHistorySetUp) {
  auto g = guard();
  ASSERT_TRUE(customers::migrate_loyalty_v81(*g));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM pragma_table_info('loyalty_transactions') WHERE name='customer_row_id'"), 1);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sqlite_master WHERE name='loyalty_transactions_v81_backup'"), 0);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM sqlite_master WHERE name='rewind_business_events'"), 1);
}

TEST_F(LoyaltyV81, ACopyThatDoesNotAddUpFailsAndLeavesTheOlderLedgerAsItWas) {
  auto g = guard();
  seed_older_ledger(*g);
  // A quarantine row that silently never arrives makes the counts disagree.
  exec(*g, R"sql(
CREATE TABLE loyalty_migration_quarantine (id TEXT PRIMARY KEY, source_key TEXT NOT NULL, source_index INTEGER,
  raw_json TEXT NOT NULL, error_code TEXT NOT NULL, error_message TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TRIGGER drop_orphans BEFORE INSERT ON loyalty_migration_quarantine
  WHEN NEW.error_code='CUSTOMER_NOT_FOUND' BEGIN SELECT RAISE(IGNORE); END;
)sql");
  auto before = schema_snapshot(*g);
  auto result = customers::migrate_loyalty_v81(*g);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Invalid parameter name: LOYALTY_V81_COPY_VERIFICATION_FAILED");
  EXPECT_EQ(schema_snapshot(*g), before);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM loyalty_transactions"), 5);
}

}  // namespace
}  // namespace pos::test
