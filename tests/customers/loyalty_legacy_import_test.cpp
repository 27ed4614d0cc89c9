// The one-time imports of settings-held loyalty transactions and rewards, run
// through the event-history set-up that calls them during migrations.
#include <gtest/gtest.h>

#include "customers/loyalty_legacy_import.hpp"
#include "history/rewind_common.hpp"
#include "history/rewind_schema.hpp"
#include "history/shop_tables_fixture.hpp"

namespace pos::test {
namespace {

class LoyaltyLegacyImport : public ShopDbTest {
 protected:
  void SetUp() override {
    ShopDbTest::SetUp();
    auto g = guard();
    exec(*g, R"sql(
INSERT INTO customers(id,customer_id,name) VALUES (1,'C-1','Nadia'),(2,'C-1','Nadia twin'),(3,'C-3','Omar');
INSERT INTO products(barcode,name) VALUES ('P1','Pen');
INSERT INTO sales(id,total_amount,total_amount_cents) VALUES (50,5,500);
)sql");
  }

  std::string state(db::Connection& c, const std::string& migration_id) {
    return scalar_text(c, "SELECT status||'/'||imported_count||'/'||quarantined_count||'/'||"
                          "COALESCE(source_hash,'<null>') FROM loyalty_migration_state WHERE migration_id='" +
                              migration_id + "'");
  }
};

TEST_F(LoyaltyLegacyImport, ImportsGoodTransactionsAndQuarantinesEachBadOneOnce) {
  auto g = guard();
  const std::string text = R"([
    {"id":"t0","customer_id":" C-1 ","type":"earn","points":10,"balance_after":10,"sale_id":50},
    {"customer_id":"C-404","type":"earn","points":5,"balance_after":5},
    {"customer_id":"   ","type":"earn","points":5,"balance_after":5},
    {"customer_id":"C-3","type":"earn","points":1.0,"balance_after":5},
    {"customer_id":"C-3","type":"Earn","points":1,"balance_after":5},
    {"customer_id":"C-3","type":"bonus","points":3,"balance_after":-1},
    {"customer_id":"C-3","type":"bonus","points":7,"balance_after":7,"sale_id":999,"reference":"Gift"},
    {"id":"t7","customer_id":"C-1","type":"earn","points":2,"balance_after":12,"sale_id":50},
    "not an object"
  ])";
  set_setting(*g, "pos_loyalty_transactions", text);
  auto done = history::create_rewind_schema(*g);
  ASSERT_TRUE(done) << done.error().message;

  EXPECT_EQ(scalar_text(*g, "SELECT customer_row_id||'/'||customer_id||'/'||customer_name||'/'||sale_id||'/'||"
                            "reference||'/'||created_at||'/'||created_by_name FROM loyalty_transactions WHERE id='t0'"),
            "1/C-1/Nadia/50/Legacy loyalty activity/1970-01-01T00:00:00Z/Legacy import");
  // Without an id it is named by position; a sale that does not exist is dropped from the row, not the row.
  EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(CAST(sale_id AS TEXT),'<null>')||'/'||reference FROM loyalty_transactions "
                            "WHERE id='legacy-loyalty-6'"),
            "<null>/Gift");

  struct Quarantined {
    int index;
    const char* message;
  };
  for (const auto& q : {Quarantined{1, "Invalid parameter name: customer does not exist"},
                        Quarantined{2, "Invalid parameter name: customer_id is required"},
                        Quarantined{3, "Invalid parameter name: points must be a non-zero integer"},
                        Quarantined{4, "Invalid parameter name: unsupported legacy transaction type"},
                        Quarantined{5, "Invalid parameter name: balance_after must be non-negative"},
                        Quarantined{7, "Invalid parameter name: legacy loyalty transaction conflicts with an existing sale event"},
                        Quarantined{8, "Invalid parameter name: customer_id is required"}})
    EXPECT_EQ(scalar_text(*g, "SELECT error_code||'|'||error_message FROM loyalty_migration_quarantine "
                              "WHERE source_key='pos_loyalty_transactions' AND source_index=" + std::to_string(q.index)),
              std::string("INVALID_RECORD|") + q.message)
        << q.index;
  EXPECT_EQ(state(*g, "loyalty-transactions-v82"), "completed_with_quarantine/2/7/" + pos::sha256_hex(text));

  // A completed import never reads the setting again.
  set_setting(*g, "pos_loyalty_transactions", R"([{"customer_id":"C-3","type":"bonus","points":1,"balance_after":1}])");
  ASSERT_TRUE(history::create_rewind_schema(*g));
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM loyalty_transactions"), 2);
  EXPECT_EQ(scalar_int(*g, "SELECT COUNT(*) FROM loyalty_migration_quarantine"), 7);
}

TEST_F(LoyaltyLegacyImport, WholeSettingFaultsAreKeptAsOneRow) {
  struct Case {
    const char* name;
    std::optional<std::string> transactions;
    const char* state_prefix;
    const char* quarantine;  // code|index|raw_json, or "" for none
  };
  const Case cases[] = {
      {"absent", std::nullopt, "completed/0/0/<null>", ""},
      {"blank", std::string("  \n"), "completed/0/0/", ""},
      {"not json", std::string("nope"), "completed_with_quarantine/0/1/", "INVALID_JSON|-1|\"nope\""},
      {"object", std::string(R"({"b":1, "a":2})"), "completed_with_quarantine/0/1/", R"(EXPECTED_ARRAY|-1|{"a":2,"b":1})"},
  };
  auto g = guard();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec(*g, "DELETE FROM settings");
    if (scalar_int(*g, "SELECT COUNT(*) FROM sqlite_master WHERE name='loyalty_migration_state'") == 1)
      exec(*g, "DELETE FROM loyalty_migration_state; DELETE FROM loyalty_migration_quarantine;");
    if (c.transactions) set_setting(*g, "pos_loyalty_transactions", *c.transactions);
    ASSERT_TRUE(history::create_rewind_schema(*g));
    auto expected_state = std::string(c.state_prefix);
    if (c.transactions) expected_state += pos::sha256_hex(*c.transactions);
    EXPECT_EQ(state(*g, "loyalty-transactions-v82"), expected_state);
    EXPECT_EQ(scalar_text(*g, "SELECT COALESCE(group_concat(error_code||'|'||source_index||'|'||raw_json),'') "
                              "FROM loyalty_migration_quarantine"),
              c.quarantine);
    EXPECT_EQ(state(*g, "loyalty-rewards-v82"), "completed/0/0/<null>");
  }
}

TEST_F(LoyaltyLegacyImport, ImportsRewardsAndQuarantinesThoseTheRulesOrTableRefuse) {
  auto g = guard();
  set_setting(*g, "pos_loyalty_rewards", R"([
    {"name":" Coffee ","points_cost":100,"reward_type":"custom","reward_value":2.5,"times_redeemed":2.5},
    ["Pen deal","",50,"free_product",1,"P1",["office"],false,3],
    {"name":"Zero","points_cost":0,"reward_type":"custom","reward_value":1},
    {"name":"Ghost","points_cost":10,"reward_type":"custom","reward_value":1,"product_barcode":"NOPE"},
    {"name":"Half","points_cost":10,"reward_type":"custom"},
    {"name":"Dust","points_cost":10,"reward_type":"custom","reward_value":0.0000001}
  ])");
  auto done = history::create_rewind_schema(*g);
  ASSERT_TRUE(done) << done.error().message;

  EXPECT_EQ(scalar_text(*g, "SELECT name||'/'||description||'/'||reward_value_micros||'/'||times_redeemed||'/'||"
                            "max_redemptions||'/'||version||'/'||created_at FROM loyalty_rewards WHERE id='legacy-reward-0'"),
            "Coffee//2500000/0/0/1/1970-01-01T00:00:00Z");
  EXPECT_EQ(scalar_text(*g, "SELECT product_barcode||'/'||applicable_categories_json||'/'||active||'/'||max_redemptions "
                            "FROM loyalty_rewards WHERE id='legacy-reward-1'"),
            R"(P1/["office"]/0/3)");

  auto message = [&](int index) {
    return scalar_text(*g, "SELECT error_message FROM loyalty_migration_quarantine WHERE source_key='pos_loyalty_rewards' "
                           "AND error_code='INVALID_REWARD' AND source_index=" + std::to_string(index));
  };
  EXPECT_EQ(message(2), "Invalid parameter name: LOYALTY_REWARD_POINTS_INVALID");
  EXPECT_EQ(message(3), "FOREIGN KEY constraint failed");
  EXPECT_EQ(message(4), "Invalid parameter name: invalid loyalty reward");
  // A value too small for a millionth is refused by the rules, not counted as imported.
  EXPECT_EQ(message(5), "Invalid parameter name: LOYALTY_REWARD_VALUE_INVALID");
  EXPECT_EQ(scalar_text(*g, "SELECT status||'/'||imported_count||'/'||quarantined_count FROM loyalty_migration_state "
                            "WHERE migration_id='loyalty-rewards-v82'"),
            "completed_with_quarantine/2/4");
}

}  // namespace
}  // namespace pos::test
