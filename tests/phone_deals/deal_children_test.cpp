// The one writer of a deal's child rows, in both of its modes, on a real
// database: what a new deal stores as paid, what an older record keeps, and
// where the tables themselves refuse.
#include <gtest/gtest.h>

#include "phone/phone_deals_children.hpp"
#include "deal_core_fixture.hpp"

namespace pos::test {
namespace {

class DealChildren : public DealCoreTest {
 protected:
  void SetUp() override {
    DealCoreTest::SetUp();
    exec("INSERT INTO phone_deal_parties (id,party_key,kind,name,created_at,updated_at,created_by_id,created_by_name,"
         "updated_by_id,updated_by_name) VALUES ('party_1','k','customer','P','t','t','1','A','1','A');"
         "INSERT INTO phone_deals (id,ref,kind,status,party_id,currency,operator,created_at,updated_at,created_by_id,"
         "created_by_name,updated_by_id,updated_by_name) VALUES ('deal_1','D-0001','purchase','open','party_1','DZD',"
         "'A','t','t','1','A','1','A')");
  }

  Result<void> write(const std::string& deal, phone::DealChildrenMode mode) {
    auto g = guard();
    return phone::write_phone_deal_children(*g, "deal_1", parse(deal), {"7", "Amina", kPinnedNow}, mode);
  }
};

TEST_F(DealChildren, ANewDealStoresImmediateSettlementsPaidAndNothingElse) {
  ASSERT_TRUE(write(
      R"({"lines":[{"side":"in","kind":"phone","label":"a","value_cents":1,"qty":1},)"
      R"({"side":"out","kind":"product","label":"b","value_cents":1,"qty":1,"destination":"parts"}],)"
      R"("settlements":[{"direction":"in","method":"card","amount_cents":500,"paid_cents":0,)"
      R"("cheque":{"number":"9","bank":"B","due_date":"2026-05-01","status":"cashed"}},)"
      R"({"direction":"in","method":"installments","amount_cents":300,"pay_as_sold":true,"schedule":[)"
      R"({"due_date":"2026-04-01","amount_cents":300,"paid_at":"2026-03-02"}]}]})",
      phone::DealChildrenMode::NewDeal));
  EXPECT_EQ(text("SELECT group_concat(side || ':' || COALESCE(destination,'null') || ':' || ownership_state, ' ') "
                 "FROM (SELECT * FROM phone_deal_lines ORDER BY line_order)"),
            "in:resale:received out:null:transferred");
  EXPECT_EQ(text("SELECT group_concat(method || ':' || paid_cents || ':' || COALESCE(cheque_number,'-') || ':' || "
                 "COALESCE(cheque_status,'-') || ':' || pay_as_sold, ' ') FROM (SELECT * FROM phone_deal_settlements "
                 "ORDER BY settlement_order)"),
            "card:500:9:pending:0 installments:0:-:-:1");
  EXPECT_EQ(text("SELECT paid_cents || ':' || paid_at FROM phone_deal_installment_slices"), "0:2026-03-02");
  EXPECT_EQ(text("SELECT created_at || ' ' || created_by_id || ' ' || updated_by_name FROM phone_deal_lines LIMIT 1"),
            "2026-03-01T10:00:00.250+00:00 7 Amina");
  EXPECT_TRUE(text("SELECT id FROM phone_deal_lines LIMIT 1").starts_with("dl_"));

  // Optional texts are not trimmed, so the table refuses " parts".
  auto padded = write(R"({"lines":[{"side":"in","kind":"phone","label":"c","value_cents":1,"destination":" parts"}]})",
                      phone::DealChildrenMode::NewDeal);
  ASSERT_FALSE(padded);
  EXPECT_TRUE(padded.error().message.starts_with("CHECK constraint failed")) << padded.error().message;
}

TEST_F(DealChildren, AnOlderRecordKeepsItsPaidAmountsSpreadOverItsSchedule) {
  // Listed later-first: the earlier due date is paid first.
  const std::string record =
      R"({"lines":[{"side":"in","kind":"phone","label":"a","value_cents":1,"qty":2.0}],)"
      R"("settlements":[{"direction":"out","method":"installments","amount_cents":200,"paid_cents":150,"schedule":[)"
      R"({"due_date":"2026-05-01","amount_cents":100},{"due_date":"2026-04-01","amount_cents":100}]},)"
      R"({"direction":"out","method":"cheque","amount_cents":50,"cheque":{"number":"1","status":"bounced"}}]})";
  ASSERT_TRUE(write(record, phone::DealChildrenMode::Legacy));
  EXPECT_EQ(text("SELECT group_concat(due_date || ':' || paid_cents || ':' || COALESCE(paid_at,'null'), ' ') FROM "
                 "(SELECT * FROM phone_deal_installment_slices ORDER BY due_date)"),
            "2026-04-01:100:2026-03-01T10:00:00.250+00:00 2026-05-01:50:null");
  EXPECT_EQ(text("SELECT cheque_status || ':' || paid_cents FROM phone_deal_settlements WHERE method='cheque'"),
            "bounced:0");
  EXPECT_EQ(scalar_int("SELECT qty FROM phone_deal_lines"), 1);
  // Ids derive from the deal, the position and the element, so the same
  // record gives the same ids and cannot be written twice.
  const json::Value parsed = parse(record);
  EXPECT_EQ(text("SELECT id FROM phone_deal_lines"),
            phone::legacy_phone_deal_child_id("dl", "deal_1", 0, parsed.get("lines")->as_array()[0]));
  auto again = write(record, phone::DealChildrenMode::Legacy);
  ASSERT_FALSE(again);
  EXPECT_TRUE(again.error().message.starts_with("UNIQUE constraint failed")) << again.error().message;

  exec("DELETE FROM phone_deal_installment_slices; DELETE FROM phone_deal_settlements; DELETE FROM phone_deal_lines");
  auto overpaid = write(R"({"settlements":[{"direction":"out","method":"installments","amount_cents":250,)"
                        R"("paid_cents":250,"schedule":[{"due_date":"2026-04-01","amount_cents":100},)"
                        R"({"due_date":"2026-05-01","amount_cents":100}]}]})",
                        phone::DealChildrenMode::Legacy);
  ASSERT_FALSE(overpaid);
  EXPECT_EQ(overpaid.error().message,
            "Invalid parameter name: legacy installment paid amount cannot be allocated to its schedule");
}

}  // namespace
}  // namespace pos::test
