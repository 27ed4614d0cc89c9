// The event-history set-up on a real database: its tables, the events and
// sale effects it derives from past receipts and sales, the append-only
// triggers and the exemption that lets a user be deleted.
#include <gtest/gtest.h>

#include "db/statement.hpp"
#include "history/rewind_common.hpp"
#include "history/rewind_schema.hpp"
#include "history/shop_tables_fixture.hpp"

namespace pos::test {
namespace {

class RewindSchema : public ShopDbTest {
 protected:
  // Two receipts (one with lines under two barcodes, one received by nobody),
  // a receipt line and a sale item whose owners are gone, a sale by a cashier
  // who was deleted and a sale by a known cashier to a known customer.
  void seed_history(db::Connection& c) {
    exec(c, R"sql(
INSERT INTO users(id,name) VALUES (1,'Amal');
INSERT INTO customers(id,customer_id,name) VALUES (7,'C-7','Nadia');
INSERT INTO grn(id,grn_number,po_id,supplier_name,received_at,received_by) VALUES
  (1,1001,'po-1','Atlas','2024-01-02 10:00:00','Omar'),
  (2,1002,NULL,NULL,'2024-01-03 10:00:00','');
INSERT INTO grn_lines(grn_id,product_barcode,product_name,received_qty) VALUES
  (1,'A','Apple',2),(1,'A','Apple v2',3),(1,'B','Bread',1),(2,'B','Bread',4);
INSERT INTO sales(id,timestamp,total_amount,total_amount_cents,cashier_id,customer_id) VALUES
  (10,'2024-02-01 09:00:00',12.5,0,1,'C-7'),
  (11,'2024-02-02 09:00:00',3,300,NULL,NULL);
INSERT INTO sale_items(sale_id,barcode,product_name,quantity,subtotal,subtotal_cents) VALUES
  (10,'A','Apple',2,12.5,0),(11,'B','Bread',1,3,300);
)sql");
    exec_unchecked(c, R"sql(
INSERT INTO sales(id,timestamp,total_amount,total_amount_cents,cashier_id,customer_id) VALUES (12,'2024-02-03 09:00:00',1,100,99,'');
INSERT INTO grn_lines(grn_id,product_barcode,product_name,received_qty) VALUES (404,'Z','Gone',1);
INSERT INTO sale_items(sale_id,barcode,product_name,quantity,subtotal,subtotal_cents) VALUES (505,'Z','Gone',1,1,100);
)sql");
  }
};

TEST_F(RewindSchema, CreatesItsTablesAndASecondRunChangesNothing) {
  auto g = guard();
  seed_history(*g);
  ASSERT_TRUE(history::create_rewind_schema(*g));
  for (const char* table :
       {"rewind_business_events", "rewind_event_entities", "rewind_event_links", "rewind_repair_previews",
        "rewind_repair_executions", "rewind_compensations", "rewind_invariant_results", "loyalty_transactions",
        "customer_sale_effects", "loyalty_operations", "loyalty_rewards", "loyalty_migration_quarantine",
        "loyalty_migration_state"})
    EXPECT_EQ(scalar_int(*g, std::string("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='") + table + "'"), 1)
        << table;
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM pragma_table_info('grn_lines') "
                           "WHERE name IN ('unit_cost_cents','source_po_line_id')"),
            2);

  auto schema = schema_snapshot(*g);
  auto rows = scalar_text(*g, "SELECT (SELECT COUNT(*) FROM rewind_business_events)||'/'||"
                              "(SELECT COUNT(*) FROM rewind_event_entities)||'/'||"
                              "(SELECT COUNT(*) FROM customer_sale_effects)||'/'||"
                              "(SELECT COUNT(*) FROM loyalty_migration_state)");
  auto second = history::create_rewind_schema(*g);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(schema_snapshot(*g), schema);
  EXPECT_EQ(scalar_text(*g, "SELECT (SELECT COUNT(*) FROM rewind_business_events)||'/'||"
                            "(SELECT COUNT(*) FROM rewind_event_entities)||'/'||"
                            "(SELECT COUNT(*) FROM customer_sale_effects)||'/'||"
                            "(SELECT COUNT(*) FROM loyalty_migration_state)"),
            rows);
  EXPECT_EQ(rows, "5/5/1/2");
}

TEST_F(RewindSchema, DerivesEventsFromPastReceiptsAndSalesWithoutTrippingOnOrphans) {
  auto g = guard();
  seed_history(*g);
  auto done = history::create_rewind_schema(*g);
  ASSERT_TRUE(done) << done.error().message;

  struct Expected {
    const char* event_id;
    const char* actor;  // actor_user_id or <null>, then the name
    const char* summary;
  };
  for (const auto& e : {Expected{"grn:1", "<null>/Omar", "Goods receipt 1001 · Atlas"},
                        Expected{"grn:2", "<null>/Unknown", "Goods receipt 1002 · Supplier"},
                        Expected{"sale:10", "1/Amal", "Sale #10"},
                        Expected{"sale:11", "<null>/Cashier", "Sale #11"},
                        Expected{"sale:12", "<null>/Cashier", "Sale #12"}}) {
    auto where = std::string(" FROM rewind_business_events WHERE event_id='") + e.event_id + "'";
    EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(CAST(actor_user_id AS TEXT),'<null>')||'/'||actor_name" + where), e.actor)
        << e.event_id;
    EXPECT_EQ(scalar_text(*g, "SELECT summary" + where), e.summary) << e.event_id;
    EXPECT_EQ(scalar_text(*g, "SELECT eligibility" + where), "inspect_only");
    EXPECT_EQ(scalar_text(*g, "SELECT CAST(length(state_hash) AS TEXT)" + where), "64");
  }
  EXPECT_EQ(scalar_text(*g, "SELECT payload_json FROM rewind_business_events WHERE event_id='grn:1'"),
            R"({"grn_id":1,"po_id":"po-1","legacy_backfill":1})");
  EXPECT_EQ(scalar_text(*g, "SELECT quantity||'/'||metadata_json FROM rewind_event_entities "
                            "WHERE event_id='grn:1' AND entity_id='A'"),
            R"(5/{"legacy_backfill":1,"product_name":"Apple v2"})");
  // A real-money subtotal without its cents counts in cents.
  EXPECT_EQ(scalar_int(*g, "SELECT amount_cents FROM rewind_event_entities WHERE event_id='sale:10'"), 1250);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM rewind_event_entities WHERE entity_id='Z'"), 0);

  EXPECT_EQ(scalar_text(*g, "SELECT customer_row_id||'/'||customer_id||'/'||sale_total_cents||'/'||applied_at "
                            "FROM customer_sale_effects WHERE sale_id=10"),
            "7/C-7/1250/2024-02-01 09:00:00");
}

TEST_F(RewindSchema, HistoryRowsRefuseChangesButLetADeletedUserGo) {
  auto g = guard();
  exec(*g, "INSERT INTO users(id,name) VALUES (1,'Amal'),(2,'Badr')");
  ASSERT_TRUE(history::create_rewind_schema(*g));
  exec(*g, R"sql(
INSERT INTO rewind_business_events(event_id,event_type,source_table,source_id,occurred_at,actor_user_id,actor_name,
  eligibility,summary,payload_json,state_hash) VALUES ('e1','x','t','1','2024',1,'Amal','inspect_only','s','{}','h');
INSERT INTO rewind_repair_previews(preview_id,root_event_id,requested_change_json,story_json,effects_json,
  invariants_json,state_hash,can_apply,blockers_json,created_by_user_id,created_by_name,created_at,expires_at)
  VALUES ('p1','e1','{}','{}','{}','{}','h',0,'[]',2,'Badr','2024','2025');
)sql");

  for (const char* refused : {"UPDATE rewind_business_events SET summary='changed'",
                              "UPDATE rewind_business_events SET actor_user_id=NULL",
                              "DELETE FROM rewind_business_events",
                              "UPDATE rewind_repair_previews SET created_by_user_id=NULL, created_by_name='x'"}) {
    auto result = db::conn_execute_no_params(*g, refused);
    ASSERT_FALSE(result) << refused;
    EXPECT_EQ(result.error().message, "REWIND_IMMUTABLE") << refused;
  }

  exec(*g, "DELETE FROM users WHERE id IN (1,2)");
  EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(CAST(actor_user_id AS TEXT),'<null>')||'/'||actor_name "
                            "FROM rewind_business_events"),
            "<null>/Amal");
  EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(CAST(created_by_user_id AS TEXT),'<null>')||'/'||created_by_name "
                            "FROM rewind_repair_previews"),
            "<null>/Badr");
}

TEST_F(RewindSchema, ActorTriggersNeedTheUserColumn) {
  auto g = guard();
  exec(*g, "CREATE TABLE rewind_business_events (event_id TEXT PRIMARY KEY, actor_name TEXT)");
  auto result = history::migrate_rewind_actor_columns(*g);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "Invalid parameter name: REWIND_ACTOR_COLUMN_MISSING");
}

TEST(RewindCommon, TimestampsCarryOnlyTheFractionDigitsTheyNeed) {
  using namespace std::chrono;
  sys_days day = 2025y / March / 1;
  auto at = day + 9h + 15min + 42s;
  struct Case {
    nanoseconds fraction;
    const char* text;
  };
  for (const auto& c : {Case{0ns, "2025-03-01T09:15:42+00:00"}, Case{123ms, "2025-03-01T09:15:42.123+00:00"},
                        Case{123456us, "2025-03-01T09:15:42.123456+00:00"},
                        Case{123456700ns, "2025-03-01T09:15:42.123456700+00:00"}})
    EXPECT_EQ(pos::rfc3339_utc(time_point_cast<system_clock::duration>(at + c.fraction)), c.text);
  EXPECT_EQ(pos::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_NE(history::new_rewind_id("rewind-event"), history::new_rewind_id("rewind-event"));
}

}  // namespace
}  // namespace pos::test
