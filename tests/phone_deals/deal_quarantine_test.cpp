// The import's state and its quarantined records: listing, retrying with and
// without a correction, dismissing, and the recount of the state row.
#include <gtest/gtest.h>

#include "deal_money_test_support.hpp"

namespace pos::phone {
namespace {

using test::DealMoneyTest;
using test::sql_text;

constexpr const char* kGoodDeal =
    R"({"currency":"DZD","id":"L1","kind":"purchase","lines":[{"kind":"phone","label":"Phone","side":"in",)"
    R"("value_cents":1000}],"party":{"cin":"X1","kind":"customer","name":"Ali"},"settlements":[{"amount_cents":1000,)"
    R"("direction":"out","method":"cash","paid_cents":1000}],"status":"settled"})";

class DealQuarantine : public DealMoneyTest {
 protected:
  void SetUp() override {
    DealMoneyTest::SetUp();
    // Three records the import set aside; the state row says so.
    add_row("pdq_deal", "phoneShop_deals", "0", R"({"kind":""})", "2026-01-01T00:00:01+00:00");
    add_row("pdq_limit", "phoneShop_party_ceilings", "NULL", R"({"phone-customer:cin:AB1":{"max_we_owe_cents":-1}})",
            "2026-01-01T00:00:02+00:00");
    add_row("pdq_other", "phoneShop_deals", "2", "{oops", "2026-01-01T00:00:03+00:00");
    exec("UPDATE phone_deal_migration_state SET status='needs_attention',imported_deals=4,imported_limits=1,"
         "quarantined=3,last_error='3 legacy record(s) were quarantined; review phone_deal_migration_quarantine'");
    sign_in("Mona", "admin");
  }

  void add_row(const std::string& id, const std::string& source, const std::string& index, const std::string& raw,
               const std::string& created_at) {
    exec("INSERT INTO phone_deal_migration_quarantine (id,migration_id,source_key,source_index,raw_json,error,"
         "version,created_at,updated_at,created_by_id,created_by_name,updated_by_id,updated_by_name) VALUES (" +
         sql_text(id) + ",'phone-deals-normalized-v1'," + sql_text(source) + "," + index + "," + sql_text(raw) +
         ",'Invalid parameter name: refused',1," + sql_text(created_at) + "," + sql_text(created_at) +
         ",'migration','System Migration','migration','System Migration')");
  }

  std::string retry(const std::string& id, std::int64_t version, const std::string& corrected_json = "") {
    return call_text("phone_deal_migration_quarantine_retry",
                     R"({"quarantineId":")" + id + R"(","expectedVersion":)" + std::to_string(version) +
                         (corrected_json.empty() ? "" : R"(,"correctedRawJson":)" + corrected_json) + "}");
  }
  std::string dismiss(const std::string& id, std::int64_t version) {
    return call_text("phone_deal_migration_quarantine_dismiss",
                     R"({"quarantineId":")" + id + R"(","expectedVersion":)" + std::to_string(version) + "}");
  }
  std::string row_state(const std::string& id) {
    return scalar_text("SELECT version || '|' || COALESCE(resolved_at,'open') || '|' || raw_json FROM "
                       "phone_deal_migration_quarantine WHERE id=" + sql_text(id));
  }
};

TEST_F(DealQuarantine, RetryAndDismissResolveRecordsAndRecount) {
  auto page = call_json("phone_deal_migration_quarantine_list_page", R"({"limit":2})");
  ASSERT_TRUE(page.get("items")) << json::json_value_to_text(page);
  EXPECT_EQ(json::json_value_to_text(page.get("items")->as_array()[0]),
            R"({"created_at":"2026-01-01T00:00:03+00:00","error":"Invalid parameter name: refused","id":"pdq_other",)"
            R"("migration_id":"phone-deals-normalized-v1","raw_json":"{oops","resolved_at":null,)"
            R"("source_index":2,"source_key":"phoneShop_deals","updated_at":"2026-01-01T00:00:03+00:00","version":1})");
  EXPECT_TRUE(page.get("has_more")->as_bool());
  EXPECT_EQ(json::json_value_to_text(*page.get("next_cursor")),
            R"({"before_created_at":"2026-01-01T00:00:02+00:00","before_id":"pdq_limit"})");
  EXPECT_EQ(page.get("migration_status")->get("quarantined")->as_int(), 3);

  // Refusals leave the row, its version and the state as they were.
  const auto state_version = scalar_int("SELECT version FROM phone_deal_migration_state");
  EXPECT_EQ(retry("pdq_deal", 1), "ERR: Invalid parameter name: kind is required");
  EXPECT_EQ(retry("pdq_other", 1).rfind("ERR: Invalid parameter name: invalid quarantine JSON: ", 0), 0u);
  EXPECT_EQ(retry("pdq_limit", 1, R"("[]")"), "ERR: Invalid parameter name: limit quarantine row must be an object");
  EXPECT_EQ(retry("pdq_limit", 1, R"("{}")"), "ERR: Invalid parameter name: limit quarantine object is empty");
  EXPECT_EQ(retry("pdq_limit", 1, R"("{\"a\":")").rfind("ERR: Invalid parameter name: invalid corrected quarantine "
                                                        "JSON: ",
                                                        0),
            0u);
  EXPECT_EQ(retry("pdq_limit", 1),  // the stored record is refused again by the import
            "ERR: Invalid parameter name: credit limits cannot be negative");
  EXPECT_EQ(retry("pdq_limit", 2), "ERR: Invalid parameter name: version conflict: expected 2, current 1");
  EXPECT_EQ(retry("pdq_missing", 1), "ERR: Invalid parameter name: quarantined record not found or already resolved");
  EXPECT_EQ(row_state("pdq_limit"), R"(1|open|{"phone-customer:cin:AB1":{"max_we_owe_cents":-1}})");
  EXPECT_EQ(scalar_int("SELECT version FROM phone_deal_migration_state"), state_version);

  // Corrected with two members: only the smallest key is imported; a blank
  // correction would have meant the stored text.
  const std::string corrected = R"({"B-key":{"max_we_owe_cents":1},"A-key":{"max_we_owe_cents":100}})";
  auto answer = call_json("phone_deal_migration_quarantine_retry",
                          R"({"quarantineId":"pdq_limit","expectedVersion":1,"correctedRawJson":)" +
                              json::json_value_to_text(json::Value("  " + corrected + "\n")) + "}");
  ASSERT_TRUE(answer.get("quarantine")) << json::json_value_to_text(answer);
  EXPECT_EQ(answer.get("quarantine")->get("version")->as_int(), 2);
  EXPECT_EQ(answer.get("quarantine")->get("raw_json")->as_string(), corrected);
  EXPECT_EQ(answer.get("quarantine")->get("resolved_at")->as_string(), "2026-03-01T10:00:00.250+00:00");
  EXPECT_EQ(json::json_value_to_text(*answer.get("migration_status")),
            R"({"imported_deals":4,"imported_limits":1,"last_error":"2 legacy record(s) were quarantined; review )"
            R"(phone_deal_migration_quarantine","migration_id":"phone-deals-normalized-v1","quarantined":2,)"
            R"("status":"needs_attention","updated_at":"2026-03-01T10:00:00.250+00:00"})");
  EXPECT_EQ(scalar_text("SELECT group_concat(party_key || ':' || max_we_owe_cents) FROM phone_party_credit_limits"),
            "A-key:100");
  EXPECT_EQ(scalar_text("SELECT updated_by_id || ' ' || updated_by_name FROM phone_deal_migration_quarantine WHERE "
                        "id='pdq_limit'"),
            std::to_string(scalar_int("SELECT id FROM users WHERE name='Mona'")) + " Mona");
  EXPECT_EQ(retry("pdq_limit", 2), "ERR: Invalid parameter name: quarantined record not found or already resolved");
  EXPECT_EQ(dismiss("pdq_limit", 2),
            "ERR: Invalid parameter name: quarantine dismiss failed (not found, already resolved, or version conflict)");

  // Dismissing imports nothing and keeps the record's text.
  EXPECT_EQ(dismiss("pdq_other", 3),
            "ERR: Invalid parameter name: quarantine dismiss failed (not found, already resolved, or version conflict)");
  ASSERT_EQ(dismiss("pdq_other", 1).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(row_state("pdq_other"), "2|2026-03-01T10:00:00.250+00:00|{oops");

  // The last open record, corrected into a deal that imports: the state is
  // complete again.
  ASSERT_EQ(retry("pdq_deal", 1, json::json_value_to_text(json::Value(kGoodDeal))).rfind("ERR", 0), std::string::npos);
  EXPECT_EQ(scalar_int("SELECT COUNT(*) FROM phone_deals WHERE id LIKE 'deal_legacy_%'"), 1);
  auto status = call_json("phone_deal_migration_status", "{}");
  EXPECT_EQ(status.get("status")->as_string(), "complete");
  EXPECT_EQ(status.get("quarantined")->as_int(), 0);
  EXPECT_TRUE(status.get("last_error")->is_null());
  EXPECT_EQ(status.get("imported_deals")->as_int(), 4);

  EXPECT_EQ(scalar_text("SELECT group_concat(action || '/' || entity_type || '/' || entity_id || '/' || details, "
                        "' ') FROM (SELECT * FROM audit_log WHERE entity_type='phone_deal_migration_quarantine' "
                        "ORDER BY id)"),
            R"(phone_deal_migration_quarantine_retry/phone_deal_migration_quarantine/pdq_limit/)"
            R"({"id":"pdq_limit","source_key":"phoneShop_party_ceilings"} )"
            R"(phone_deal_migration_quarantine_dismiss/phone_deal_migration_quarantine/pdq_other/{"id":"pdq_other"} )"
            R"(phone_deal_migration_quarantine_retry/phone_deal_migration_quarantine/pdq_deal/)"
            R"({"id":"pdq_deal","source_key":"phoneShop_deals"})");

  // Resolved rows show only on request.
  EXPECT_TRUE(call_json("phone_deal_migration_quarantine_list_page", R"({"limit":50})")
                  .get("items")
                  ->as_array()
                  .empty());
  EXPECT_EQ(call_json("phone_deal_migration_quarantine_list_page", R"({"limit":50,"includeResolved":true})")
                .get("items")
                ->as_array()
                .size(),
            3u);
}

TEST_F(DealQuarantine, AlreadyImportedRecordStaysOpenUntilDismissed) {
  exec(std::string("INSERT INTO phone_party_credit_limits (id,party_key,max_we_owe_cents,max_they_owe_cents,") +
       test::kSeedColumns + ") VALUES ('pcl_1','phone-customer:cin:AB1',0,0," + test::kSeedValues + ")");
  EXPECT_EQ(retry("pdq_limit", 1, json::json_value_to_text(json::Value(R"({"phone-customer:cin:AB1":{}})"))),
            "ERR: Invalid parameter name: retry import skipped because the normalized record already exists");
  EXPECT_EQ(row_state("pdq_limit"), R"(1|open|{"phone-customer:cin:AB1":{"max_we_owe_cents":-1}})");
  EXPECT_EQ(call_text("phone_deal_migration_quarantine_list_page", R"({"limit":5,"beforeCreatedAt":""})"),
            "ERR: Invalid parameter name: both keyset cursor fields are required together");
  EXPECT_TRUE(call_json("phone_deal_migration_quarantine_list_page", R"({"limit":5,"beforeCreatedAt":"","beforeId":""})")
                  .get("items")
                  ->as_array()
                  .empty());
  EXPECT_EQ(call_json("phone_deal_migration_quarantine_list_page", R"({"limit":-3})").get("items")->as_array().size(),
            1u);
}

// The status needs only the deal guard; the quarantine itself and the till's
// consignment lookup need the phone register key. Before any import ran
// there is no state.
TEST_F(DealQuarantine, GuardsAndMissingState) {
  const auto clerk = sign_in("Nadia", "cashier");
  set_override(clerk.id, "phone_deals", true);
  EXPECT_NE(call_text("phone_deal_migration_status").find(R"("status":"needs_attention")"), std::string::npos);
  for (const char* command : {"phone_deal_migration_quarantine_list_page", "phone_deal_migration_quarantine_retry",
                              "phone_deal_migration_quarantine_dismiss", "phone_deal_lookup_consignment_for_phone"}) {
    EXPECT_EQ(call_text(command, R"({"limit":1,"quarantineId":"pdq_deal","expectedVersion":1,"phoneRegisterId":1})"),
              "ERR: Permission denied: phone_register")
        << command;
  }
  EXPECT_EQ(row_state("pdq_deal"), R"(1|open|{"kind":""})");

  exec("DELETE FROM phone_deal_migration_state");
  sign_in("Mona", "admin");
  EXPECT_EQ(call_text("phone_deal_migration_status"), "null");
  EXPECT_TRUE(call_json("phone_deal_migration_quarantine_list_page", R"({"limit":1})").get("migration_status")->is_null());
  // The recount after a dismissal finds no state row to update; that is no failure.
  EXPECT_EQ(call_json("phone_deal_migration_quarantine_dismiss", R"({"quarantineId":"pdq_deal","expectedVersion":1})")
                .get("migration_status")
                ->is_null(),
            true);
}

}  // namespace
}  // namespace pos::phone
